// web.h: the HTTP server of the screen page and the automation interface.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "device/device.h"

namespace dev {

// Where the interface's definition and the device's functions differ: a
// defined route without a function, or a function of no defined route.
std::vector<std::string> apiRouteProblems();

class WebServer {
public:
    explicit WebServer(Device& d);
    ~WebServer();
    // Listens on 127.0.0.1 only; port 0 picks a free one.
    bool start(int port, std::string& error);
    // Ends every open connection (answers being written are finished) and
    // waits for the requests still running.
    void stop();
    int port() const { return port_; }

private:
    struct Impl;
    Device& device_;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace dev
