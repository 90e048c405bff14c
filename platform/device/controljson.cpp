// controljson.cpp: the screen's metrics and the controls' states as JSON.
#include "device/controljson.h"
#include "common/metrics.h"

namespace dev {

nlohmann::json metricsJson() {
    using namespace ce::metrics;
    return {{"captionHeight", kCaptionHeight},
            {"rowHeight", kRowHeight},
            {"headerHeight", kHeaderHeight},
            {"treeIndent", kTreeIndent},
            {"scrollBarWidth", kScrollBarWidth},
            {"listColumnMinWidth", kListColumnMinWidth},
            {"menuItemHeight", kMenuItemHeight},
            {"dialogBaseUnits", {kDialogBaseUnitX, kDialogBaseUnitY}},
            {"charWidths", {{"half", kHalfWidthChar}, {"full", kFullWidthChar}}}};
}

}  // namespace dev
