#include "receivebuffer.h"

#include <cstring>

std::span<char> ReceiveBuffer::space() {
    if (begin_ == end_) {
        clear();
    } else if (end_ == bytes_.size()) {
        std::memmove(bytes_.data(), bytes_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    return {bytes_.data() + end_, bytes_.size() - end_};
}
