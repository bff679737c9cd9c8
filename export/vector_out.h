#pragma once
// A byte string that a vector export grows: numbers and names appended
// without the stream machinery, which is what writing a few hundred thousand
// drawing commands costs otherwise.

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace zv {

class ByteWriter {
public:
    explicit ByteWriter(std::size_t reserve = 0) { bytes_.reserve(reserve); }
    ByteWriter& operator<<(const char* s) {
        bytes_ += s;
        return *this;
    }
    ByteWriter& operator<<(const std::string& s) {
        bytes_ += s;
        return *this;
    }
    ByteWriter& operator<<(char c) {
        bytes_ += c;
        return *this;
    }
    // Thousandths of a pixel are below anything a reader can show.
    ByteWriter& operator<<(double v) {
        double r = std::round(v * 1000) / 1000;
        if (r == 0) r = 0;  // no "-0"
        char buf[32];
        const auto end = std::abs(r) < 1e15 && r == std::floor(r)
                             ? std::to_chars(buf, buf + sizeof buf, static_cast<long long>(r)).ptr
                             : std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 3).ptr;
        const char* stop = end;
        if (std::find(static_cast<const char*>(buf), stop, '.') != stop) {
            while (stop[-1] == '0') --stop;
            if (stop[-1] == '.') --stop;
        }
        bytes_.append(buf, static_cast<std::size_t>(stop - buf));
        return *this;
    }
    ByteWriter& operator<<(int v) { return *this << static_cast<double>(v); }

    // Text as XML character data or an attribute's value. Characters XML
    // does not allow are left out.
    void text(const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        for (const char c : utf8) {
            switch (c) {
            case '&': bytes_ += "&amp;"; break;
            case '<': bytes_ += "&lt;"; break;
            case '>': bytes_ += "&gt;"; break;
            case '"': bytes_ += "&quot;"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t') break;
                bytes_ += c;
            }
        }
    }

    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace zv
