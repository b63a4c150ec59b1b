#pragma once
// Telling a URL from a local path by its scheme: only http and https are followed; a text with any
// other scheme (file:, ftp:, data:, javascript:, ...) is refused rather than taken as a path.
#include <string>

namespace fx {

enum class SourceKind { Http, LocalPath, Refused };

/// The scheme of `text` in lower case ("https"), or empty when it has none (a plain path).
std::string UrlSchemeOf(const std::string& text);
/// Http for http:// and https:// URLs, LocalPath for a text without a scheme, Refused otherwise.
SourceKind ClassifySource(const std::string& text);

} // namespace fx
