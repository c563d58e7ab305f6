/*
 * Finds the socket behind an httplib request by walking this process's open descriptors under
 * /proc/self/fd and matching each one's local and peer ports against the request's. Having found
 * it, drop_connection shuts it down and connection_closed peeks at it to see whether the client
 * hung up. The match compares ports only, not addresses.
 */
#include "connection_drop.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <string>

namespace {

// -1 for any other family never equals a real port, so such a descriptor never matches.
int port_of(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

bool carries(int fd, int local_port, int remote_port)
{
    sockaddr_storage local{};
    sockaddr_storage remote{};
    socklen_t local_size = sizeof local;
    socklen_t remote_size = sizeof remote;
    // getsockname and getpeername fail on files, pipes and unconnected sockets, so those
    // descriptors are passed over.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_size) != 0)
        return false;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remote_size) != 0)
        return false;
    return port_of(local) == local_port && port_of(remote) == remote_port;
}

// The socket that carried the request, or -1.
int connection_of(const httplib::Request& request)
{
    DIR* descriptors = opendir("/proc/self/fd");
    if (!descriptors)
        return -1;
    int found = -1;
    while (const dirent* entry = readdir(descriptors)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips entries that are not whole numbers (such as "." and "..") and the descriptor that
        // opendir itself holds open.
        if (end == entry->d_name || *end != '\0' || fd == dirfd(descriptors))
            continue;
        if (carries(static_cast<int>(fd), request.local_port, request.remote_port)) {
            found = static_cast<int>(fd);
            break;
        }
    }
    closedir(descriptors);
    return found;
}

} // namespace

bool drop_connection(const httplib::Request& request)
{
    const int fd = connection_of(request);
    if (fd < 0)
        return false;
    // httplib closes the socket itself once its write fails.
    shutdown(fd, SHUT_RDWR);
    return true;
}

bool connection_closed(const httplib::Request& request)
{
    const int fd = connection_of(request);
    if (fd < 0)
        return true;
    char byte = 0;
    // MSG_PEEK leaves any waiting bytes for httplib to read, and MSG_DONTWAIT keeps this from
    // blocking; only 0, an orderly shutdown by the peer, counts as closed, while pending data or
    // "nothing yet" (-1) count as open.
    return recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}
