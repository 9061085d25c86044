// What a translated text must keep from its English original: the printf
// placeholders in the same order (the program fills them in), an access key
// "&" exactly where English has one, and as many line breaks (a box shows its
// lines as the English text lays them out).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tidewell::app {

// The printf conversions of a text in order ("%s", "%ld", "%08X", ...); "%%" is text.
std::vector<std::string> Placeholders(std::string_view text);
// How many access-key markers a text holds; "&&" is a plain ampersand.
int AccessKeyCount(std::string_view text);

// Empty when the translation keeps all three; otherwise what differs, in words.
std::string TranslationMismatch(std::string_view english, std::string_view translation);

}  // namespace tidewell::app
