// quillet_ordinals.h: the published ordinals of Quillet.dll's exports. Programs built elsewhere
// bind by these numbers, so the tests hold the library to this table rather
// than to the .def it is built from: a moved or swapped ordinal must fail.
#pragma once

struct QuilletExport {
    const char* name;
    int ordinal;
};

inline constexpr QuilletExport kQuilletExports[] = {
    {"strbyte", 1},       {"SipShow", 2},         {"SetCenterWindow", 3},   {"SetFileNamePsPC", 4},
    {"SetFileName", 5},   {"SetDirectryName", 6}, {"TrayIconCreate", 11},   {"TrayIconCreateEx", 12},
    {"TrayIconSwap", 13}, {"TrayIconDelete", 14}, {"DisplayPopupMenu", 15}, {"PocketDialog", 16},
    {"GetCeType", 17},
};
