/*
 * Reads a text's scheme by a plain character scan and sorts the text into web URL, local path or
 * refused.
 */
#include "platform/net/UrlScheme.h"

#include <cctype>

namespace fx {

std::string UrlSchemeOf(const std::string& text) {
    // RFC 3986: a letter, then letters, digits, "+", "-" or ".", up to the first ":".
    std::size_t i = 0;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' ||
                               text[i] == '-' || text[i] == '.'))
        ++i;
    // "images/a.png" stops at the "/", not a ":", so it has no scheme and counts as a path.
    if (i == 0 || i >= text.size() || text[i] != ':' || !std::isalpha(static_cast<unsigned char>(text[0])))
        return {};
    std::string s = text.substr(0, i);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

SourceKind ClassifySource(const std::string& text) {
    const std::string s = UrlSchemeOf(text);
    if (s.empty()) return SourceKind::LocalPath;
    // Lowering keeps the length, so s.size() is the index of the ":" in `text`; "http:a" fails
    // here and is refused.
    if ((s == "http" || s == "https") && text.compare(s.size(), 3, "://") == 0) return SourceKind::Http;
    return SourceKind::Refused;
}

} // namespace fx
