#pragma once
// The client of the address lookup service: one request line of a result
// limit and a query, answered by a status line and then one address per
// line until the server closes the connection.
//
// The server is "host" or "host:port" (port 15213 by default).  A query
// that holds a line end or a NUL, or a request longer than 255 characters, is
// refused before anything is sent: it could not be one request line.  An
// answer is read up to 1 MiB; lines are cut at their line end (a carriage
// return before it dropped).  Nothing is shown to the user; the steps go
// to the debug file.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NetConn;

inline constexpr int lookup_default_port = 15213;

struct LookupAnswer {
    int status = -1;  // the server's status; -1 when no status line came
    std::vector<std::string> lines;
};

// The host and port of a server text; port 0 when the text after ":" is no
// number in 1 to 65535.
struct LookupServer {
    std::string host;
    int port = lookup_default_port;
};
[[nodiscard]] LookupServer parse_lookup_server(std::string_view server);

// Parses an answer: the status line and the address lines (for the
// network read and the fuzz target).
[[nodiscard]] LookupAnswer parse_lookup_answer(std::string_view bytes);

// Asks `server` for at most `limit` matches of `query` (-1: no limit).
[[nodiscard]] LookupAnswer address_server_lookup(std::string_view server, int limit,
                                                 std::string_view query);

// What the lookup connects through: NetConn::open unless a test or a fuzz
// target hands it connections of its own (an empty function: NetConn::open
// again).  Returns the one before.
using LookupConnect =
    std::function<std::unique_ptr<NetConn>(const std::string& host, int port, int timeout_ms)>;
LookupConnect lookup_set_connect(LookupConnect connect);
