#pragma once
// Socket failures in the form the operator knows from Windows: "Socket Error # 10061",
// CR LF, "Connection refused.".

#include "common/text.h"

#include <boost/system/error_code.hpp>

// The Windows socket error number standing for an errno value; 0 when there is none.
int winsockErrorForErrno(int error);

// "Socket Error # " number CR LF text, for a Windows socket error number.
Text socketErrorMessage(int winsockError);

// The message for a failed socket call that left errno `error`; an errno without a Windows
// counterpart keeps its own number and the system's text.
Text socketErrorMessageForErrno(int error);

// The message for a failed name lookup, connection, read or write; an ended connection, with
// or without TLS's close_notify, is "Connection Closed Gracefully.".
Text socketFailureText(const boost::system::error_code& error);

Text closedGracefullyText();

// Windows socket error numbers that the HTTP component raises itself.
namespace winsock {
constexpr int TimedOut = 10060;
constexpr int HostNotFound = 11001;
constexpr int TryAgain = 11002;
constexpr int NoRecovery = 11003;
constexpr int NoData = 11004;
} // namespace winsock
