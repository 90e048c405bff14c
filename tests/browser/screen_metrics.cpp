// screen_metrics: prints the sizes the device sends the page with every
// screen ("metrics"), as JSON, for the page's fixture screens: the fixtures
// take them from the device's own definition instead of a copy.
#include <iostream>
#include "device/webserver/controljson.h"

int main() {
    std::cout << dev::metricsJson().dump(2) << "\n";
    return 0;
}
