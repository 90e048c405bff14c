// dlgtemplate.h: reading an in-memory dialog template, in the classic
// DLGTEMPLATE form (DIALOG) and the extended DLGTEMPLATEEX form (DIALOGEX).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "common/resources.h"

namespace ce {

struct DialogItem {
    uint32_t style = 0, exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    int32_t id = 0;            // the classic form's WORD id is zero-extended (0xFFFF: 65535)
    std::u16string className;  // predefined atoms become "BUTTON", "EDIT", ...
    ResId title;               // text, or a resource id (e.g. an icon for SS_ICON)
    std::vector<uint8_t> creationData;
    uint32_t helpId = 0;  // extended form only
};

struct DialogTemplate {
    bool extended = false;
    uint32_t style = 0, exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    ResId menu;         // id 0: no menu
    ResId windowClass;  // id 0: the standard dialog class
    std::u16string title;
    uint16_t pointSize = 0;  // font fields: only with DS_SETFONT
    uint16_t weight = 0;     // extended form only
    bool italic = false;     // extended form only
    uint8_t charset = 0;     // extended form only
    std::u16string faceName;
    uint32_t helpId = 0;  // extended form only
    std::vector<DialogItem> items;
};

// False on malformed or truncated data; nothing outside [data, data + size)
// is read.
bool parseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate& out);

}  // namespace ce
