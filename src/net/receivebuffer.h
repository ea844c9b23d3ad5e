#pragma once
// Bytes taken from a connection that the reply parser has not consumed yet.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

class ReceiveBuffer {
  public:
    explicit ReceiveBuffer(std::size_t capacity) : bytes_(capacity) {}

    std::string_view unparsed() const { return {bytes_.data() + begin_, end_ - begin_}; }
    bool empty() const { return begin_ == end_; }
    void consume(std::size_t count) { begin_ += count; }

    // Where the next read goes, after moving the unparsed bytes to the front when the end is
    // reached; empty only when unparsed bytes fill the whole buffer.
    std::span<char> space();
    void commit(std::size_t count) { end_ += count; }

    void clear() { begin_ = end_ = 0; }

  private:
    std::vector<char> bytes_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};
