// httpserver.cpp: see httpserver.h. The only translation unit of the device
// that includes Boost.Beast.
#include "device/webserver/httpserver.h"
#include "common/casefold.h"
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <boost/beast/websocket.hpp>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace dev::http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

namespace {

const std::string* findField(const Fields& fields, std::string_view name, bool anyCase) {
    for (auto& [k, v] : fields)
        if (anyCase ? ce::asciiEqualNoCase(k, name) : k == name) return &v;
    return nullptr;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The methods this server knows; others are answered 501.
const char* const kKnownMethods[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"};

using BeastRequest = bhttp::request<bhttp::string_body>;

Request toRequest(const BeastRequest& m) {
    Request r;
    r.method = std::string(m.method_string());
    r.target = std::string(m.target());
    r.minorVersion = static_cast<int>(m.version() % 10);
    std::string_view t = r.target;
    size_t q = t.find('?');
    r.path = percentDecode(t.substr(0, q), false);
    if (q != std::string_view::npos) {
        std::string_view query = t.substr(q + 1);
        while (!query.empty()) {
            size_t amp = query.find('&');
            std::string_view pair = query.substr(0, amp);
            if (!pair.empty()) {
                size_t eq = pair.find('=');
                r.params.emplace_back(
                    percentDecode(pair.substr(0, eq), true),
                    eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1), true));
            }
            if (amp == std::string_view::npos) break;
            query.remove_prefix(amp + 1);
        }
    }
    for (const auto& f : m) r.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    r.body = m.body();
    return r;
}

// Why a request's head is refused before its body is read.
struct Refusal {
    int status;
    const char* why;
};

// What is wrong with how a head frames its request, or null. One Host only;
// a body's transfer codings must end with chunked, the one this server
// decodes, applied once: any other last coding leaves the body's end unknown,
// so the rest cannot be told from the next request. Beast reads the codings
// with the same token list but takes such a head as one without a body.
const Refusal* framingProblem(const BeastRequest::header_type& h) {
    static const Refusal twoHosts{400, "a request names one Host"};
    static const Refusal badCoding{400, "the body's transfer coding must end with chunked, applied once"};
    static const Refusal unknownCoding{501, "this server decodes no transfer coding but chunked"};
    static const Refusal oldCoding{400, "an HTTP/1.0 request has no transfer coding"};
    if (h.count(bhttp::field::host) > 1) return &twoHosts;
    auto [first, last] = h.equal_range(bhttp::field::transfer_encoding);
    if (first == last) return nullptr;
    if (h.version() < 11) return &oldCoding;
    std::vector<std::string_view> codings;
    for (auto f = first; f != last; ++f) {
        bhttp::opt_token_list list{f->value()};
        if (!bhttp::validate_list(list)) return &badCoding;
        for (auto c : list) codings.emplace_back(c.data(), c.size());
    }
    auto chunked = [](std::string_view c) { return ce::asciiEqualNoCase(c, "chunked"); };
    if (codings.empty() || !chunked(codings.back())) return &badCoding;
    codings.pop_back();
    if (std::any_of(codings.begin(), codings.end(), chunked)) return &badCoding;
    return codings.empty() ? nullptr : &unknownCoding;
}

}  // namespace

// Handler threads: made as requests need them (up to a cap) and kept; a
// request waits when every thread is busy.
class Workers {
public:
    explicit Workers(size_t cap) : cap_(cap) {}
    void run(std::function<void()> job) {
        std::lock_guard<std::mutex> lock(mu_);
        jobs_.push_back(std::move(job));
        if (jobs_.size() > idle_ && threads_.size() < cap_) {
            try {
                threads_.emplace_back([this] { loop(); });
                return;
            } catch (const std::system_error&) {
                // No thread to be had: the job waits for a busy one.
            }
        }
        cv_.notify_one();
    }
    // Runs what is queued, then ends every thread.
    void join() {
        {
            std::lock_guard<std::mutex> lock(mu_);
            ending_ = true;
        }
        cv_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
        ending_ = false;
    }

private:
    void loop() {
        std::unique_lock<std::mutex> lock(mu_);
        for (;;) {
            while (jobs_.empty() && !ending_) {
                ++idle_;
                cv_.wait(lock);
                --idle_;
            }
            if (jobs_.empty()) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
        }
    }
    size_t cap_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool ending_ = false;
};

// ---- requests and responses ------------------------------------------------

std::string Request::header(std::string_view name) const {
    const std::string* v = findField(headers, name, true);
    return v ? *v : std::string();
}

bool Request::hasHeader(std::string_view name) const { return findField(headers, name, true) != nullptr; }

bool Request::hasParam(std::string_view name) const { return findField(params, name, false) != nullptr; }

std::string Request::param(std::string_view name) const {
    const std::string* v = findField(params, name, false);
    return v ? *v : std::string();
}

void Response::setHeader(std::string_view name, std::string value) {
    for (auto& [k, v] : headers)
        if (ce::asciiEqualNoCase(k, name)) {
            v = std::move(value);
            return;
        }
    headers.emplace_back(std::string(name), std::move(value));
}

std::string Response::header(std::string_view name) const {
    const std::string* v = findField(headers, name, true);
    return v ? *v : std::string();
}

void Response::setBody(std::string text, std::string_view type) {
    body = std::move(text);
    sharedBody.reset();
    setHeader("Content-Type", std::string(type));
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 421: return "Misdirected Request";
    case 426: return "Upgrade Required";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
    }
}

std::string percentDecode(std::string_view in, bool plusIsSpace) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%' && i + 2 < in.size()) {
            int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plusIsSpace && c == '+' ? ' ' : c;
    }
    return out;
}

// ---- the server ------------------------------------------------------------

// Connections in the order they were last active, the one idle longest
// first; when a line is full, the first gives up its place to the newcomer.
// New connections stand in one line, connections with an admitted request
// (WebSockets among them) in another. The server's thread only.
class Line {
public:
    struct Place;
    struct Entry {
        std::weak_ptr<void> owner;  // keeps the place alive while it yields
        Place* place;
    };
    struct Place {
        std::function<void()> yield;  // called once it has left the line, its place wanted
        std::list<Entry>::iterator at;
        bool in = false;
    };

    void join(Place& p, std::weak_ptr<void> owner) {
        leave(p);
        p.at = entries_.insert(entries_.end(), Entry{std::move(owner), &p});
        p.in = true;
    }
    // Active now: to the end of the line.
    void touch(Place& p) {
        if (p.in) entries_.splice(entries_.end(), entries_, p.at);
    }
    void leave(Place& p) {
        if (p.in) entries_.erase(p.at);
        p.in = false;
    }
    // The first in line yields until fewer than `cap` are left.
    void makeRoom(int cap) {
        while (!entries_.empty() && static_cast<int>(entries_.size()) >= cap) yieldFirst();
    }
    void yieldFirst() {
        if (entries_.empty()) return;
        Entry first = entries_.front();
        entries_.pop_front();
        if (auto keep = first.owner.lock()) {
            first.place->in = false;
            first.place->yield();
        }
    }
    size_t size() const { return entries_.size(); }

private:
    std::list<Entry> entries_;
};

struct Server::State : std::enable_shared_from_this<Server::State> {
    State(Handler h, Limits l, Admit a, std::function<void()> w)
        : handler(std::move(h)),
          admit(std::move(a)),
          wake(std::move(w)),
          limits(l),
          workers(static_cast<size_t>(std::max(1, l.maxHandlers))) {}

    Handler handler;
    Admit admit;
    std::function<void()> wake;
    Limits limits;
    net::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    net::steady_timer acceptPause{ioc};
    std::thread io;
    Workers workers;
    // The server's thread only: ---------------------------------------------
    // New connections, oldest first (the oldest ended beyond limits.maxNew).
    Line fresh;
    // Connections with an admitted request, WebSockets among them, the one
    // idle longest first (beyond limits.maxConnections it makes room).
    Line admitted;
    // How to end each open connection when the server stops.
    std::unordered_map<const void*, std::function<void()>> open;
    bool stopping = false;

    void accept();
};

namespace {

using StatePtr = std::shared_ptr<Server::State>;

// An open WebSocket: Beast's stream driven on the server's thread; the
// handler's calls wait for what they asked of it.
class Socket final : public WebSocket, public std::enable_shared_from_this<Socket> {
public:
    Socket(StatePtr s, tcp::socket sock) : s_(std::move(s)), ws_(std::move(sock)), writeTimer_(s_->ioc) {}

    // Answers the handshake, then runs the handler on a handler thread.
    void start(BeastRequest req, std::function<void(WebSocket&)> run) {
        auto& l = s_->limits;
        ws_.read_message_max(l.maxMessage);
        ws_.auto_fragment(false);  // a message goes in one frame
        // Pings keep a page that answers them; a client that does not
        // answer for the idle time is ended.
        ws_.set_option(websocket::stream_base::timeout{std::chrono::seconds(l.newSeconds),
                                                       std::chrono::seconds(l.idleSeconds), true});
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& r) { r.set(bhttp::field::server, "cedevice"); }));
        s_->open[this] = [w = weak_from_this()] {
            if (auto self = w.lock()) self->endNow();
        };
        // Its place goes to a newcomer when it has been idle longest: closed
        // as a server that is too busy for now (the page opens another later);
        // before its handshake is answered, simply ended.
        place_.yield = [this] {
            if (!opened_) return endNow();
            closeWith(static_cast<int>(websocket::close_code::try_again_later));
        };
        s_->admitted.join(place_, weak_from_this());
        auto self = shared_from_this();
        auto held = std::make_shared<BeastRequest>(std::move(req));
        ws_.async_accept(*held, [self, held, run = std::move(run)](error_code ec) mutable {
            if (ec || self->s_->stopping) return self->endNow();
            self->opened_ = true;
            // The handler keeps the server's thread running until it returns.
            self->read();
            auto work = std::make_shared<net::executor_work_guard<net::io_context::executor_type>>(
                self->s_->ioc.get_executor());
            self->s_->workers.run([self, work, run = std::move(run)] {
                try {
                    run(*self);
                } catch (...) {
                }
                net::post(self->s_->ioc, [self, work] { self->finish(); });
            });
        });
    }

    bool receive(std::string& message) override {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [&] { return !inbox_.empty() || ended_; });
        if (inbox_.empty()) return false;
        message = std::move(inbox_.front());
        inbox_.pop_front();
        if (readPaused_ && inbox_.size() < kInbox / 2) {
            readPaused_ = false;
            net::post(s_->ioc, [self = shared_from_this()] { self->read(); });
        }
        return true;
    }

    bool send(std::string_view text) override { return queue(text, false); }
    bool sendBinary(std::string_view bytes) override { return queue(bytes, true); }

    void close(int code) override {
        net::post(s_->ioc, [self = shared_from_this(), code] { self->closeWith(code); });
    }

private:
    bool queue(std::string_view text, bool binary) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (ended_) return false;
            if (outBytes_ + text.size() > s_->limits.maxQueued) {
                // The client takes far less than is sent to it: it is ended
                // rather than kept with all that.
                net::post(s_->ioc, [self = shared_from_this()] { self->endNow(); });
                return false;
            }
            outBytes_ += text.size();
        }
        net::post(s_->ioc, [self = shared_from_this(), t = std::string(text), binary]() mutable {
            self->out_.push_back({std::move(t), binary});
            if (!self->writing_) self->writeNext();
        });
        return true;
    }

    // Reads messages ahead of the handler, up to a few waiting.
    void read() {
        if (isEnded()) return;
        ws_.async_read(in_, [self = shared_from_this()](error_code ec, size_t) {
            // Beast answers pings and closes, and closes a socket whose frames
            // break the protocol (1002), whose text is not UTF-8 (1007) or whose
            // message is too large (1009), before it tells us.
            if (ec) return self->endNow();
            if (!self->ws_.got_text()) {
                self->in_.clear();
                self->closeWith(static_cast<int>(websocket::close_code::unknown_data));
                return self->markEnded();
            }
            self->s_->admitted.touch(self->place_);
            bool more;
            {
                std::lock_guard<std::mutex> lock(self->mu_);
                self->inbox_.push_back(beast::buffers_to_string(self->in_.data()));
                self->in_.clear();
                more = self->inbox_.size() < kInbox;
                self->readPaused_ = !more;
                self->cv_.notify_all();
            }
            if (more) self->read();
        });
    }

    void writeNext() {
        if (out_.empty() || isEnded()) {
            writing_ = false;
            if (pendingClose_) closeWith(pendingClose_);
            return;
        }
        writing_ = true;
        ws_.binary(out_.front().binary);
        writeTimer_.expires_after(std::chrono::seconds(s_->limits.writeSeconds));
        writeTimer_.async_wait([w = weak_from_this()](error_code ec) {
            if (auto self = w.lock(); self && !ec) self->endNow();  // the client takes nothing
        });
        ws_.async_write(net::buffer(out_.front().bytes), [self = shared_from_this()](error_code ec, size_t) {
            self->writeTimer_.cancel();
            {
                std::lock_guard<std::mutex> lock(self->mu_);
                self->outBytes_ -= self->out_.front().bytes.size();
            }
            self->out_.pop_front();
            if (ec) return self->endNow();
            self->writeNext();
        });
    }

    void closeWith(int code) {
        if (closing_ || isEnded()) return;
        if (writing_) {  // one write at a time: the close follows the message being written
            pendingClose_ = code;
            return;
        }
        closing_ = true;
        ws_.async_close(websocket::close_reason(static_cast<uint16_t>(code)),
                        [self = shared_from_this()](error_code) { self->markEnded(); });
    }

    // The handler has returned: a socket still open is closed normally.
    void finish() {
        if (!isEnded() && !closing_) closeWith(static_cast<int>(websocket::close_code::normal));
        if (closing_ && !isEnded()) {
            // The client's answer to the close is waited for a little, not for ever.
            auto t = std::make_shared<net::steady_timer>(s_->ioc, std::chrono::seconds(1));
            t->async_wait([self = shared_from_this(), t](error_code) { self->endNow(); });
            return;
        }
        endNow();
    }

    void endNow() {
        markEnded();
        error_code ignored;
        beast::get_lowest_layer(ws_).shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).close(ignored);
        writeTimer_.cancel();
        s_->open.erase(this);
        s_->admitted.leave(place_);
    }

    void markEnded() {
        std::lock_guard<std::mutex> lock(mu_);
        ended_ = true;
        cv_.notify_all();
    }
    bool isEnded() {
        std::lock_guard<std::mutex> lock(mu_);
        return ended_;
    }

    StatePtr s_;
    websocket::stream<tcp::socket> ws_;
    net::steady_timer writeTimer_;
    beast::flat_buffer in_;
    struct Outgoing {
        std::string bytes;
        bool binary = false;
    };
    std::deque<Outgoing> out_;  // to write, the first being written (server's thread)
    bool opened_ = false, writing_ = false, closing_ = false;
    int pendingClose_ = 0;
    static constexpr size_t kInbox = 16;  // messages read ahead of the handler
    std::mutex mu_;
    std::condition_variable cv_;
    bool ended_ = false, readPaused_ = false;
    std::deque<std::string> inbox_;  // read, not yet received
    size_t outBytes_ = 0;            // sent, not yet written

    Line::Place place_;  // among the admitted connections
};

// One HTTP connection, on the server's thread.
class Connection final : public std::enable_shared_from_this<Connection> {
public:
    Connection(StatePtr s, tcp::socket sock) : s_(std::move(s)), sock_(std::move(sock)), timer_(s_->ioc) {}

    void start() {
        error_code ignored;
        sock_.set_option(tcp::no_delay(true), ignored);
        s_->fresh.makeRoom(s_->limits.maxNew);
        fresh_.yield = [this] { end(); };
        s_->fresh.join(fresh_, weak_from_this());
        admitted_.yield = [this] { yieldPlace(); };
        s_->open[this] = [w = weak_from_this()] {
            if (auto self = w.lock(); self && !self->busy_) self->end();
        };
        readRequest();
    }

private:
    void readRequest() {
        parser_.emplace();
        parser_->header_limit(static_cast<uint32_t>(s_->limits.maxHead));
        parser_->body_limit(s_->limits.maxBody);
        timedOut_ = false;
        arm(everAdmitted_ ? s_->limits.idleSeconds : s_->limits.newSeconds);
        // The head first: its framing decides how the body is read, and a
        // head that frames it badly ends the connection before any of it is.
        bhttp::async_read_header(sock_, in_, *parser_,
                                 [self = shared_from_this()](error_code ec, size_t) { self->onHead(ec); });
    }

    void onHead(error_code ec) {
        if (!ec && !ended_ && !s_->stopping) {
            if (const Refusal* r = framingProblem(parser_->get())) {
                timer_.cancel();
                return refuse(r->status, r->why);
            }
        }
        if (ec || parser_->is_done()) return onRead(ec);
        bhttp::async_read(sock_, in_, *parser_, [self = shared_from_this()](error_code e, size_t) { self->onRead(e); });
    }

    void arm(int seconds) {
        timer_.expires_after(std::chrono::seconds(seconds));
        timer_.async_wait([w = weak_from_this()](error_code ec) {
            auto self = w.lock();
            if (!self || ec) return;
            self->timedOut_ = true;
            error_code ignored;
            self->sock_.cancel(ignored);
        });
    }

    void onRead(error_code ec) {
        timer_.cancel();
        if (ended_ || s_->stopping) return end();
        if (ec) {
            if (timedOut_) return in_.size() > 0 || parser_->got_some() ? refuse(408) : end();
            if (ec == bhttp::error::header_limit) return refuse(431);
            if (ec == bhttp::error::body_limit) return refuse(413);
            if (ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message) return end();
            // Anything else the parser refused is not a request of ours.
            if (ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category()) return refuse(400);
            return end();  // the connection failed
        }
        BeastRequest m = parser_->release();
        if (m.version() != 10 && m.version() != 11) return refuse(505);
        bool known = false;
        for (const char* k : kKnownMethods) known |= m.method_string() == k;
        if (!known) return refuse(501);
        if (m.target().empty() || m.target()[0] != '/') return refuse(400);
        keepAlive_ = m.keep_alive();
        head_ = m.method() == bhttp::verb::head;
        minor_ = static_cast<int>(m.version() % 10);
        Request req = toRequest(m);
        Response res;
        if (s_->admit && !s_->admit(req, res)) return answer(std::move(res));
        if (!everAdmitted_) {
            // A place for it, the connection idle longest making room.
            s_->admitted.makeRoom(s_->limits.maxConnections);
            everAdmitted_ = true;
            s_->fresh.leave(fresh_);
            s_->admitted.join(admitted_, weak_from_this());
        }
        s_->admitted.touch(admitted_);
        req.hurry = &hurry_;
        busy_ = true;
        auto work = std::make_shared<net::executor_work_guard<net::io_context::executor_type>>(s_->ioc.get_executor());
        auto held = std::make_shared<BeastRequest>(std::move(m));
        s_->workers.run([self = shared_from_this(), work, held, req = std::move(req)] {
            Response r;
            try {
                self->s_->handler(req, r);
            } catch (...) {
                r = Response{};
                r.status = 500;
            }
            net::post(self->s_->ioc, [self, work, held, r = std::move(r)]() mutable {
                self->busy_ = false;
                if (r.status == 101 && r.websocket) return self->toWebSocket(std::move(*held), std::move(r.websocket));
                self->answer(std::move(r));
            });
        });
    }

    void toWebSocket(BeastRequest req, std::function<void(WebSocket&)> run) {
        if (ended_ || s_->stopping) return end();
        timer_.cancel();
        s_->open.erase(this);
        // The admitted place goes with the socket.
        s_->admitted.leave(admitted_);
        auto sock = std::make_shared<Socket>(s_, std::move(sock_));
        ended_ = true;
        sock->start(std::move(req), std::move(run));
    }

    // An error answer (with why, when given), then the end of the connection.
    void refuse(int status, const char* why = nullptr) {
        Response r;
        r.status = status;
        if (why) r.setBody(why, "text/plain; charset=utf-8");
        closeAfter_ = true;
        answer(std::move(r));
    }

    void answer(Response r) {
        if (ended_) return;
        if (!keepAlive_ || s_->stopping) closeAfter_ = true;
        res_ = std::move(r);
        const std::string& body = res_.sharedBody ? *res_.sharedBody : res_.body;
        auto msg = std::make_shared<bhttp::response<bhttp::span_body<const char>>>();
        msg->version(11);
        msg->result(static_cast<unsigned>(res_.status));
        msg->reason(reasonPhrase(res_.status));
        for (auto& [k, v] : res_.headers) msg->set(k, v);
        msg->content_length(body.size());
        if (closeAfter_)
            msg->set(bhttp::field::connection, "close");
        else if (minor_ == 0)
            msg->set(bhttp::field::connection, "keep-alive");
        if (!head_) msg->body() = boost::beast::span<const char>(body.data(), body.size());
        head_ = false;
        timer_.expires_after(std::chrono::seconds(s_->limits.writeSeconds));
        timer_.async_wait([w = weak_from_this()](error_code ec) {
            if (auto self = w.lock(); self && !ec) self->end();  // the client takes nothing
        });
        writing_ = true;
        bhttp::async_write(sock_, *msg, [self = shared_from_this(), msg](error_code ec, size_t) {
            self->timer_.cancel();
            self->writing_ = false;
            self->res_ = Response{};
            if (ec || self->closeAfter_ || self->s_->stopping) return self->closeGently();
            // Idle from now on, waiting for the client's next request.
            self->s_->admitted.touch(self->admitted_);
            self->readRequest();
        });
    }

    // Its admitted place is wanted: ended at once when it waits for a
    // request, else after its answer, which a waiting handler gives at once.
    void yieldPlace() {
        if (!busy_ && !writing_) return end();
        closeAfter_ = true;
        if (busy_) {
            hurry_ = true;
            if (s_->wake) s_->wake();
        }
    }

    // After an answer that ends the connection: no more writing, and what
    // the client still sends is read and dropped for a moment, so that
    // closing does not reset the connection before the answer is read.
    void closeGently() {
        if (ended_) return;
        if (s_->stopping) return end();
        s_->admitted.leave(admitted_);  // it takes no more requests
        error_code ignored;
        sock_.shutdown(tcp::socket::shutdown_send, ignored);
        arm(1);
        drain();
    }
    void drain() {
        static thread_local char sink[16384];
        sock_.async_read_some(net::buffer(sink), [self = shared_from_this()](error_code ec, size_t) {
            if (ec || self->ended_) return self->end();
            self->drain();
        });
    }

    void end() {
        if (!ended_) {
            ended_ = true;
            error_code ignored;
            sock_.shutdown(tcp::socket::shutdown_both, ignored);
            sock_.close(ignored);
        }
        timer_.cancel();
        s_->fresh.leave(fresh_);
        s_->admitted.leave(admitted_);
        s_->open.erase(this);
    }

    StatePtr s_;
    tcp::socket sock_;
    net::steady_timer timer_;
    beast::flat_buffer in_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
    Response res_;  // being written
    Line::Place fresh_, admitted_;  // in the server's two lines
    std::atomic<bool> hurry_{false};  // the running request's place is wanted
    bool everAdmitted_ = false, busy_ = false, writing_ = false, ended_ = false, timedOut_ = false;
    bool keepAlive_ = true, closeAfter_ = false, head_ = false;
    int minor_ = 1;
};

}  // namespace

void Server::State::accept() {
    acceptor.async_accept([self = shared_from_this()](error_code ec, tcp::socket sock) {
        if (self->stopping || !self->acceptor.is_open()) return;
        if (!ec) {
            std::make_shared<Connection>(self, std::move(sock))->start();
            return self->accept();
        }
        // Out of descriptors (or another passing error): the oldest new
        // connection makes room, and accepting goes on a moment later.
        self->fresh.yieldFirst();
        self->acceptPause.expires_after(std::chrono::milliseconds(50));
        self->acceptPause.async_wait([self](error_code e) {
            if (!e && !self->stopping) self->accept();
        });
    });
}

Server::Server(Handler handler, Limits limits, Admit admit, Wake wake)
    : s_(std::make_shared<State>(std::move(handler), limits, std::move(admit), std::move(wake))) {}

Server::~Server() { stop(); }

bool Server::start(int port, std::string& error) {
    error_code ec;
    tcp::endpoint ep(net::ip::address_v4::loopback(), static_cast<uint16_t>(port));
    s_->acceptor.open(ep.protocol(), ec);
    if (!ec) s_->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) s_->acceptor.bind(ep, ec);
    if (!ec) s_->acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        error = ec == net::error::address_in_use ? "port " + std::to_string(port) + " is in use" : ec.message();
        error_code ignored;
        s_->acceptor.close(ignored);
        return false;
    }
    port_ = s_->acceptor.local_endpoint().port();
    s_->accept();
    s_->io = std::thread([s = s_] { s->ioc.run(); });
    return true;
}

void Server::stop() {
    if (!s_->io.joinable()) return;
    net::post(s_->ioc, [s = s_] {
        s->stopping = true;
        error_code ignored;
        s->acceptor.close(ignored);
        s->acceptPause.cancel();
        // Ending a connection removes it from the map: end a copy's worth.
        std::vector<std::function<void()>> enders;
        for (auto& [k, f] : s->open) enders.push_back(f);
        for (auto& f : enders) f();
    });
    // The thread runs until every connection has ended and every handler's
    // answer has been written.
    s_->io.join();
    s_->workers.join();
}

}  // namespace dev::http
