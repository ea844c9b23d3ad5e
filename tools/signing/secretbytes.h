#pragma once
// The bytes of a secret (a password, a decrypted key) in memory that libsodium keeps out of the
// swap where the system allows, guards against overruns, and wipes when it is freed.

#include <cstddef>
#include <span>
#include <string_view>

class SecretBytes {
  public:
    // size bytes, all zero. Raises a Failure when there is not enough memory.
    explicit SecretBytes(std::size_t size);
    // A copy of text, for a secret that was not typed (a test's password).
    static SecretBytes copyOf(std::string_view text);
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    unsigned char* data() { return bytes_; }
    const unsigned char* data() const { return bytes_; }
    std::size_t size() const { return size_; }
    // The bytes as characters, to read a line into.
    std::span<char> chars();
    // Keeps the first size bytes and wipes the rest.
    void shrink(std::size_t size);

  private:
    unsigned char* bytes_ = nullptr;
    std::size_t size_ = 0;
};
