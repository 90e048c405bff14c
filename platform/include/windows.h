/* windows.h: the Win32 CE subset that device programs compile against.
 * Names, numbers and semantics follow the documented Win32 interface. The
 * header is an umbrella over one header per area, as programs expect:
 *   windef.h    basic types, handles, word macros, geometry
 *   winerror.h  error numbers
 *   winbase.h   kernel: processes, modules, files, time, memory, strings
 *   winuser.h   window system (its numbers in winuser.rh)
 *   wingdi.h    colours and stock objects
 *   winreg.h    registry (its numbers in winreg.rh)
 *   winnt.h     language identifiers
 *   winver.h    version resources
 * The resource compiler reads it too (RC_INVOKED): it sees the numbers
 * alone. */
#ifndef CE_WINDOWS_H
#define CE_WINDOWS_H

#include "winerror.h"
#include "winnt.h"
#include "winver.h"
#include "winuser.rh"
#include "winreg.rh"

#ifndef RC_INVOKED
#include "windef.h"
#include "winbase.h"
#include "winuser.h"
#include "wingdi.h"
#include "winreg.h"
#endif

#endif /* CE_WINDOWS_H */
