/*
 * The constructor binds and starts listening before it starts the worker, so getPort and
 * getAddress are valid as soon as construction returns. On the worker thread, serve accepts each
 * connection. handle then reads the request head, logs the parsed Request and picks the Answer
 * stored for its path. The answers map and the request log are shared with the test thread under
 * one mutex, while the stop flag and the connection count are atomics. An answer is looked up only
 * once a head has been read, so setAnswer should come before the request.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the news feed tests: canned answers by
// path, the requests it received, and answers that never come. It listens on a free
// port chosen by the system, serves one connection at a time on its own thread and
// stops (closing every connection it holds) when destroyed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessaline::test
{
class LocalHttpServer
{
public:
    struct Answer
    {
        Answer (int statusCode = 200, std::string text = {}) : status (statusCode), body (std::move (text)) {}

        int status = 200;
        std::string body;
        /** Without it the body ends with the connection (no Content-Length header). */
        bool sendContentLength = true;
        /** Accept the request and never answer. */
        bool neverAnswer = false;
        /** When not empty, a request without exactly this Authorization value gets 401. */
        std::string requiredAuthorization;
    };

    struct Request
    {
        std::string method, path;
        std::map<std::string, std::string> headers; // names in lower case
    };

    LocalHttpServer()
    {
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        // Port zero lets the system choose a free port; getsockname below reads back which one it
        // chose.
        address.sin_port = 0;
        ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        ::listen (listener, 16);

        socklen_t length = sizeof (address);
        ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
        port = ntohs (address.sin_port);

        worker = std::thread ([this] { serve(); });
    }

    ~LocalHttpServer()
    {
        // The flag is set before join so that serve and any handle in progress leave within one 20
        // ms poll step. Held descriptors are closed only after join, because the worker appends to
        // them without the mutex.
        stopping = true;
        worker.join();
        for (auto fd : heldConnections)
            ::close (fd);
        ::close (listener);
    }

    int getPort() const noexcept { return port; }
    std::string getAddress() const { return "http://127.0.0.1:" + std::to_string (port); }

    void setAnswer (const std::string& path, Answer answer)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        answers[path] = std::move (answer);
    }

    std::vector<Request> getRequests() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return requests;
    }

    /** Connections accepted so far, answered or not. */
    int getConnectionCount() const noexcept { return connections.load(); }

private:
    void serve()
    {
        // Bounded: polls in 20 ms steps until the destructor asks it to stop.
        while (! stopping)
        {
            pollfd entry { listener, POLLIN, 0 };
            // A timeout and an error both loop again, so stopping is checked at least every 20 ms.
            if (::poll (&entry, 1, 20) <= 0)
                continue;

            const int fd = ::accept (listener, nullptr, nullptr);
            if (fd < 0)
                continue;

            ++connections;
            // The two-second send timeout stops a client that no longer reads from holding the
            // only server thread for long.
            timeval timeout { 2, 0 };
            ::setsockopt (fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof (timeout));
            handle (fd);
        }
    }

    void handle (int fd)
    {
        std::string head;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

        // Reading ends at the blank line that closes the head, at 64 KiB, on stop or after five
        // seconds. Any request body is left unread, and a timeout or early close still yields a
        // Request, possibly an empty one.
        while (head.find ("\r\n\r\n") == std::string::npos && head.size() < 65536 && ! stopping
               && std::chrono::steady_clock::now() < deadline)
        {
            pollfd entry { fd, POLLIN, 0 };
            if (::poll (&entry, 1, 20) <= 0)
                continue;

            char buffer[4096];
            const auto received = ::recv (fd, buffer, sizeof (buffer), 0);
            if (received <= 0)
                break;
            head.append (buffer, (size_t) received);
        }

        // Every connection is logged, even one whose head did not parse; its method and path are
        // then empty. The answer is copied under the lock, so a later setAnswer does not change
        // this reply.
        Request request = parse (head);
        Answer answer;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            requests.push_back (request);
            const auto found = answers.find (request.path);
            if (found != answers.end())
                answer = found->second;
            else
                answer = Answer { 404, "not found" };
        }

        // The descriptor stays open, so the client waits on a request that was accepted but never
        // answered.
        if (answer.neverAnswer)
        {
            heldConnections.push_back (fd);
            return;
        }

        // operator[] inserts an empty value for a missing header, so that case fails the match
        // too. The 401 replaces the whole answer, resetting its other fields to their defaults.
        if (! answer.requiredAuthorization.empty() && request.headers["authorization"] != answer.requiredAuthorization)
            answer = Answer { 401, "unauthorised" };

        std::string reply = "HTTP/1.1 " + std::to_string (answer.status) + " " + reason (answer.status) + "\r\n"
                            + "Content-Type: application/json\r\nConnection: close\r\n";
        // Without this header, the client can find the end of the body only when the close below
        // ends the stream.
        if (answer.sendContentLength)
            reply += "Content-Length: " + std::to_string (answer.body.size()) + "\r\n";
        reply += "\r\n" + answer.body;

        size_t sent = 0;
        while (sent < reply.size() && ! stopping)
        {
            const auto n = ::send (fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += (size_t) n;
        }

        ::shutdown (fd, SHUT_WR);
        ::close (fd);
    }

    static Request parse (const std::string& head)
    {
        Request request;
        size_t lineStart = 0;
        bool first = true;

        while (lineStart < head.size())
        {
            // An empty line ends the head and stops parsing; a last line with no CRLF after it is
            // dropped.
            const auto lineEnd = head.find ("\r\n", lineStart);
            if (lineEnd == std::string::npos || lineEnd == lineStart)
                break;
            const auto line = head.substr (lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 2;

            if (first)
            {
                first = false;
                // For "GET /feed HTTP/1.1" the spaces fall at 3 and 9, giving method "GET" and
                // path "/feed". A line with fewer than two spaces leaves both empty.
                const auto space1 = line.find (' ');
                const auto space2 = line.find (' ', space1 + 1);
                if (space1 != std::string::npos && space2 != std::string::npos)
                {
                    request.method = line.substr (0, space1);
                    request.path = line.substr (space1 + 1, space2 - space1 - 1);
                }
                continue;
            }

            const auto colon = line.find (':');
            if (colon == std::string::npos)
                continue;
            auto name = line.substr (0, colon);
            for (auto& c : name)
                c = (char) std::tolower ((unsigned char) c);
            auto value = line.substr (colon + 1);
            // Only leading spaces are trimmed, and a repeated header keeps its last value.
            while (! value.empty() && value.front() == ' ')
                value.erase (0, 1);
            request.headers[name] = value;
        }

        return request;
    }

    static std::string reason (int status)
    {
        switch (status)
        {
            case 200: return "OK";
            case 401: return "Unauthorized";
            case 404: return "Not Found";
            default: return "Status";
        }
    }

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping { false };
    std::atomic<int> connections { 0 };
    mutable std::mutex mutex;
    std::map<std::string, Answer> answers;
    std::vector<Request> requests;
    std::vector<int> heldConnections; // server thread only until joined
    std::thread worker;
};
} // namespace tessaline::test
