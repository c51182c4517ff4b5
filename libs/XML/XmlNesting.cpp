// The nesting bound of XML texts, checked by a light scan of the markup.
#include "libs/XML/XmlNesting.h"

#include <cstdint>

namespace {

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

    bool atEnd() const { return i_ >= text_.size(); }
    std::string_view rest() const { return text_.substr(i_); }
    char at(std::size_t k) const { return i_ + k < text_.size() ? text_[i_ + k] : '\0'; }
    XmlPosition position() const { return {row_, column_}; }

    // Moves to position `to` of the text (or its end), counting lines and columns.
    void advanceTo(std::size_t to) {
        for (; i_ < to && i_ < text_.size(); ++i_) {
            if (text_[i_] == '\n') {
                ++row_;
                column_ = 1;
            } else {
                ++column_;
            }
        }
    }
    void advance(std::size_t n) { advanceTo(i_ + n); }
    // Moves past the next occurrence of `end`, or to the end of the text.
    void skipPast(std::string_view end) {
        const std::size_t k = text_.find(end, i_);
        advanceTo(k == std::string_view::npos ? text_.size() : k + end.size());
    }
    // Moves to the next "<"; false when there is none.
    bool toNextTag() {
        const std::size_t k = text_.find('<', i_);
        advanceTo(k == std::string_view::npos ? text_.size() : k);
        return !atEnd();
    }
    // Moves past the ">" that ends the start tag here; answers whether the tag was "/>".
    bool skipStartTag() {
        std::size_t k = i_ + 1;
        bool afterEquals = false;
        for (; k < text_.size() && text_[k] != '>'; ++k) {
            const char c = text_[k];
            if (c == '=') {
                afterEquals = true;
            } else if ((c == '"' || c == '\'') && afterEquals) {
                const std::size_t close = text_.find(c, k + 1);
                if (close == std::string_view::npos) {
                    k = text_.size();
                    break;
                }
                k = close;
                afterEquals = false;
            } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                afterEquals = false;
            }
        }
        const bool empty = k < text_.size() && text_[k - 1] == '/';
        advanceTo(k + 1);
        return empty;
    }

private:
    std::string_view text_;
    std::size_t i_ = 0;
    int row_ = 1, column_ = 1;
};

bool startsElement(char c) {
    // As the parser sees names: letters, "_" and every byte of a multi-byte character.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 0x80;
}

} // namespace

bool xmlNestingExceeds(std::string_view text, int limit, XmlPosition& where) {
    Scanner s(text);
    int depth = 0;
    while (s.toNextTag()) {
        const std::string_view rest = s.rest();
        if (rest.starts_with("<!--")) {
            s.advance(4);
            s.skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            s.advance(9);
            s.skipPast("]]>");
        } else if (rest.starts_with("</")) {
            if (depth > 0)
                --depth;
            s.skipPast(">");
        } else if (startsElement(s.at(1))) {
            const XmlPosition tag = s.position();
            if (!s.skipStartTag() && ++depth > limit) {
                where = tag;
                return true;
            }
        } else {
            s.skipPast(">");
        }
    }
    return false;
}
