#pragma once
// OpenSSL started without reading any configuration: no openssl.cnf, engine or provider from
// anywhere on the computer enters the program, whatever OPENSSL_CONF or a planted file says.

// Call it first in main(), before anything else touches OpenSSL; the functions of this module
// call it too, for programs that use nothing else of OpenSSL. Later calls change nothing.
void initialiseOpenSsl();
