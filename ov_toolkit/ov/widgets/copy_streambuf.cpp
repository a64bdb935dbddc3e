#include "ov/widgets/copy_streambuf.h"

#include <cstring>

namespace ov {

captured_text::captured_text(std::size_t limit)
    : limit_(limit)
{
}

void captured_text::write(const char* data, std::size_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    text_.append(data, size);
    if (text_.size() <= limit_)
        return;
    // Drop whole lines from the front so that what stays starts at a line. Going down to
    // three quarters of the limit keeps a full buffer from moving its whole text on every
    // single write.
    std::size_t cut = text_.size() - limit_ / 4 * 3;
    const std::size_t newline = text_.find('\n', cut);
    cut = newline == std::string::npos ? text_.size() : newline + 1;
    text_.erase(0, cut);
    dropped_ += cut;
}

std::string captured_text::take()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Find where the last UTF-8 sequence starts and whether it is complete.
    std::size_t keep_from = text_.size();
    for (std::size_t back = 1; back <= 4 && back <= text_.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text_[text_.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // continuation byte: keep looking for the lead byte
        std::size_t length = 1;
        if ((byte & 0xE0) == 0xC0)
            length = 2;
        else if ((byte & 0xF0) == 0xE0)
            length = 3;
        else if ((byte & 0xF8) == 0xF0)
            length = 4;
        if (length > back)
            keep_from = text_.size() - back;
        break;
    }
    std::string out = text_.substr(0, keep_from);
    text_.erase(0, keep_from);
    return out;
}

void captured_text::set_limit(std::size_t limit)
{
    std::lock_guard<std::mutex> lock(mutex_);
    limit_ = limit;
}

std::size_t captured_text::dropped_bytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

copy_streambuf::copy_streambuf(std::ostream& stream, captured_text& target)
    : former_(stream.rdbuf())
    , stream_(stream)
    , target_(target)
    , console_(std::make_unique<console_writer>(former_))
{
    // No put area of the base class: every character comes through overflow() or xsputn(),
    // which take the lock.
    setp(nullptr, nullptr);
    stream_.rdbuf(this);
}

copy_streambuf::~copy_streambuf()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        emit_locked();
    }
    // The console gets what waits for it, for a short while, before the stream writes it again.
    console_.reset();
    stream_.rdbuf(former_);
}

void copy_streambuf::put_locked(char c)
{
    if (used_ == put_area) {
        chunk_[used_++] = c;
        emit_locked();
        return;
    }
    chunk_[used_++] = c;
}

void copy_streambuf::emit_locked()
{
    if (used_ > 0)
        target_.write(chunk_, used_);
    console_->write(chunk_, used_);
    used_ = 0;
}

int copy_streambuf::sync()
{
    std::lock_guard<std::mutex> lock(mutex_);
    emit_locked();
    return 0;
}

copy_streambuf::int_type copy_streambuf::overflow(int_type c)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        emit_locked();
        return 0;
    }
    put_locked(traits_type::to_char_type(c));
    return c;
}

std::streamsize copy_streambuf::xsputn(const char* s, std::streamsize n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const std::streamsize total = n;
    while (n > 0) {
        const std::size_t room = put_area - used_;
        if (static_cast<std::size_t>(n) <= room) {
            std::memcpy(chunk_ + used_, s, static_cast<std::size_t>(n));
            used_ += static_cast<std::size_t>(n);
            break;
        }
        std::memcpy(chunk_ + used_, s, room);
        used_ += room;
        s += room;
        n -= static_cast<std::streamsize>(room);
        put_locked(*s++);
        --n;
    }
    return total;
}

} // namespace ov
