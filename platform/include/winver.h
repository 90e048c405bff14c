/* winver.h: the fixed part of a version resource (VERSIONINFO). Numbers
 * only, for the resource compiler. */
#ifndef CE_WINVER_H
#define CE_WINVER_H

#define VS_VERSION_INFO 1
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VOS_WINDOWSCE 0x00050000L
#define VOS__WINDOWS32 0x00000004L
#define VOS_NT_WINDOWS32 0x00040004L
#define VFT_APP 0x00000001L
#define VFT_DLL 0x00000002L
#define VFT2_UNKNOWN 0x00000000L

#endif /* CE_WINVER_H */
