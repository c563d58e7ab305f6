// localcloud: the backend web service and the login mail script on 127.0.0.1, for tests and the demo.
#include "command_line.h"
#include "control_routes.h"
#include "json_reply.h"
#include "local_cloud.h"
#include "maps_routes.h"
#include "recorded_routes.h"

#include <httplib.h>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <thread>

namespace {

// Scripted delays hold a worker each, and so does each idle connection (below); tests run many slow
// requests at once.
constexpr std::size_t worker_count = 128;
constexpr std::size_t requests_per_connection = 1000;
// A client reuses an idle connection for its next request, and a request written just as the
// server closes that connection fails (the module never sends an action twice). Idle connections
// stay open longer than a client keeps them (a Qt client drops its own after two minutes idle), so
// the local cloud is never the one that closes first.
constexpr time_t idle_connection_seconds = 150;

} // namespace

int main(int argc, char** argv)
{
    const ParsedCommandLine command_line = parse_command_line(argc, argv);
    if (!command_line.options) {
        (command_line.exit_code == 0 ? std::cout : std::cerr) << command_line.message;
        return command_line.exit_code;
    }
    const Options& options = *command_line.options;

    // Every thread started from here on leaves SIGTERM and SIGINT to the one that waits for them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    LocalCloud cloud(options);
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(worker_count); };
    server.set_keep_alive_max_count(requests_per_connection);
    server.set_keep_alive_timeout(idle_connection_seconds);
    // Replies go out at once instead of waiting for the client's delayed ACK.
    server.set_tcp_nodelay(true);
    // Rebinding must work while old connections linger in TIME_WAIT, but a second server on the same port
    // must fail (httplib's default, SO_REUSEPORT, would let it share the port).
    server.set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // An emulator that fails a call fails the request that made it; the reason goes to the log only.
    server.set_exception_handler(
        [](const httplib::Request& request, httplib::Response& response, std::exception_ptr failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                std::cerr << "localcloud: " << request.method << " " << request.path << " failed: " << error.what()
                          << std::endl;
            } catch (...) {
                std::cerr << "localcloud: " << request.method << " " << request.path << " failed" << std::endl;
            }
            send_json(response, 502, {{"success", false}, {"error", "The service could not complete the request."}});
        });
    add_recorded_routes(server, cloud);
    add_maps_routes(server, cloud);
    add_control_routes(server, cloud);

    const int port = options.port == 0                                ? server.bind_to_any_port("127.0.0.1")
                     : server.bind_to_port("127.0.0.1", options.port) ? options.port
                                                                      : -1;
    if (port <= 0) {
        std::cerr << "localcloud: cannot listen on 127.0.0.1:" << options.port << "\n";
        return 1;
    }

    std::thread stopper([&server, &cloud, stop_signals] {
        int received = 0;
        sigwait(&stop_signals, &received);
        cloud.stop.trigger();
        server.stop();
    });

    std::cout << "listening on 127.0.0.1:" << port << std::endl;
    const bool listened = server.listen_after_bind();

    // Releases the waiting thread when the listen ended on its own; otherwise the signal stays pending,
    // blocked in every thread.
    kill(getpid(), SIGTERM);
    stopper.join();
    return listened ? 0 : 1;
}
