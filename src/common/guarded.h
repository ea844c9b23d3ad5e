#pragma once
// Guaranteed completion: the completion part always runs, a failure inside it replaces the
// earlier one, and the surviving failure travels on. Not a destructor, because the
// completion part may itself fail.

#include <exception>
#include <utility>

template <class Body, class Completion> void runGuarded(Body&& body, Completion&& completion) {
    std::exception_ptr failure;
    try {
        std::forward<Body>(body)();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        std::forward<Completion>(completion)();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}
