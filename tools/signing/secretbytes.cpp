/*
 * Each SecretBytes owns one zero-filled sodium_malloc block that sodium_free wipes. A move hands
 * the block over and leaves the source empty, with size 0. shrink wipes only the tail and lowers
 * size_; it never reallocates.
 */
#include "secretbytes.h"

#include "common/failure.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <utility>

SecretBytes::SecretBytes(std::size_t size) : size_(size) {
    if (sodium_init() < 0)
        throw Failure(Text::translate("Signing", "The signature library cannot be initialised"));
    // sodium_malloc(0) is allowed, but a pointer to nothing is of no use to anyone.
    bytes_ = static_cast<unsigned char*>(sodium_malloc(std::max<std::size_t>(size, 1)));
    if (bytes_ == nullptr)
        throw Failure(Text::translate("Signing", "There is not enough memory for a secret"));
    sodium_memzero(bytes_, std::max<std::size_t>(size, 1));
}

// An empty text still gets a one-byte block, with size 0.
SecretBytes SecretBytes::copyOf(std::string_view text) {
    SecretBytes secret(text.size());
    std::memcpy(secret.data(), text.data(), text.size());
    return secret;
}

SecretBytes::~SecretBytes() {
    sodium_free(bytes_); // wipes
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    // Self-move keeps the block; otherwise the current block is wiped and freed before the other
    // one's is taken.
    if (this != &other) {
        sodium_free(bytes_);
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

std::span<char> SecretBytes::chars() {
    return {reinterpret_cast<char*>(bytes_), size_};
}

void SecretBytes::shrink(std::size_t size) {
    // Only ever shrinks: a size equal to or above the current one changes nothing.
    if (size >= size_)
        return;
    sodium_memzero(bytes_ + size, size_ - size);
    size_ = size;
}
