// web.h: the HTTP server of the screen page and the automation interface.
#pragma once
#include <memory>
#include <string>
#include <thread>
#include "device/device.h"

namespace dev {

class WebServer {
public:
    explicit WebServer(Device& d);
    ~WebServer();
    // Listens on 127.0.0.1 only; port 0 picks a free one.
    bool start(int port, std::string& error);
    void stop();
    int port() const { return port_; }

private:
    struct Impl;
    Device& device_;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace dev
