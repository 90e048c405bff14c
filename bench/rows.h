// rows.h: how every C++ benchmark prints a figure: its row beside its
// same-run baseline and their ratio (rows.mjs prints the page's alike).
#pragma once

namespace bench {

void row(const char* what, double value, const char* unit, const char* base, double baseValue);

}  // namespace bench
