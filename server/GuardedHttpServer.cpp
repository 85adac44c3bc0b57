#include "server/GuardedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// The client a request through the trusted proxy counts against, held by the worker that
// serves it until the answer is written.
thread_local std::string forwardedClient;

// The proxy appends the address it took the connection from: the last entry is the one it
// wrote, whatever the client sent before it.
std::string LastForwarded(const std::string& header)
{
    const size_t comma = header.rfind(',');
    std::string last = comma == std::string::npos ? header : header.substr(comma + 1);
    const size_t first = last.find_first_not_of(" \t");
    const size_t end = last.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : last.substr(first, end - first + 1);
}

void AddressOf(const sockaddr_storage& address, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof(text));
        port = ntohs(in6.sin6_port);
    } else {
        const auto& in4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &in4.sin_addr, text, sizeof(text));
        port = ntohs(in4.sin_port);
    }
    ip = text;
}

// One connection's socket, whose reads end at a deadline for the whole request.
class RequestStream : public httplib::Stream
{
  public:
    RequestStream(socket_t sock, Clock::time_point deadline) : sock_(sock), deadline_(deadline) {}

    bool is_readable() const override
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
        const int wait =
            int(std::min<long long>(left.count(), GuardedHttpServer::kIdleSeconds * 1000));
        return wait > 0 && Wait(POLLIN, wait);
    }
    bool is_writable() const override
    {
        return Wait(POLLOUT, GuardedHttpServer::kRequestSeconds * 1000);
    }
    ssize_t read(char* ptr, size_t size) override
    {
        return is_readable() ? ::recv(sock_, ptr, size, 0) : -1;
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        return is_writable() ? ::send(sock_, ptr, size, MSG_NOSIGNAL) : -1;
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address = {};
        socklen_t length = sizeof(address);
        if (getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            AddressOf(address, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage address = {};
        socklen_t length = sizeof(address);
        if (getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            AddressOf(address, ip, port);
    }
    socket_t socket() const override { return sock_; }

  private:
    bool Wait(short events, int milliseconds) const
    {
        pollfd descriptor{sock_, events, 0};
        return ::poll(&descriptor, 1, milliseconds) > 0 && (descriptor.revents & events) != 0;
    }

    socket_t sock_;
    Clock::time_point deadline_;
};

} // namespace

GuardedHttpServer::GuardedHttpServer()
{
    new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return Route(request, response);
    });
}

httplib::Server::HandlerResponse GuardedHttpServer::Route(const httplib::Request& request,
                                                          httplib::Response& response)
{
    if (!proxy_.empty() && request.remote_addr == proxy_) {
        const std::string client = LastForwarded(request.get_header_value("X-Forwarded-For"));
        if (!client.empty()) {
            if (!Admit(client)) {
                response.status = 503;
                response.set_content("Too many requests at once from one address\n", "text/plain");
                return HandlerResponse::Handled;
            }
            forwardedClient = client;
        }
    }
    return onRequest_ ? onRequest_(request, response) : HandlerResponse::Unhandled;
}

void GuardedHttpServer::WidenListenQueue()
{
    ::listen(svr_sock_, SOMAXCONN);
}

bool GuardedHttpServer::Admit(const std::string& client)
{
    std::lock_guard lock(mutex_);
    int& count = open_[client];
    if (count >= kConnectionsPerClient)
        return false;
    ++count;
    return true;
}

void GuardedHttpServer::Leave(const std::string& client)
{
    std::lock_guard lock(mutex_);
    if (--open_[client] <= 0)
        open_.erase(client);
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    RequestStream stream(sock, Clock::now() + std::chrono::seconds(kRequestSeconds));
    std::string client;
    int port = 0;
    stream.get_remote_ip_and_port(client, port);
    bool served = false;
    const bool proxy = !proxy_.empty() && client == proxy_;
    if (proxy || Admit(client)) {
        bool closed = false;
        served = process_request(stream, true, closed, nullptr);
        if (!proxy)
            Leave(client);
        if (!forwardedClient.empty()) {
            Leave(forwardedClient);
            forwardedClient.clear();
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    httplib::detail::close_socket(sock);
    return served;
}
