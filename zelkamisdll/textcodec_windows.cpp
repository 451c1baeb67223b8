#include "textcodec.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace
{

constexpr UINT kGb18030CodePage = 54936;
constexpr UINT kGbkCodePage = 936; // GBK, the part of GB18030 in two bytes at most
constexpr wchar_t kUnicodeReplacement = 0xFFFD;

// GB18030 where the system has it; otherwise GBK, which every Chinese system
// has and which covers the texts of the terminal's answers.
UINT gbCodePage()
{
    static const UINT codePage = IsValidCodePage(kGb18030CodePage) ? kGb18030CodePage : kGbkCodePage;
    return codePage;
}

std::wstring toWide(UINT codePage, const char* text)
{
    const int length = static_cast<int>(std::strlen(text));
    if (length == 0)
        return {};
    const int wideLength = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    if (wideLength <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(codePage, 0, text, length, wide.data(), wideLength);
    return wide;
}

std::string fromWide(UINT codePage, const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int wideLength = static_cast<int>(wide.size());
    const int length
        = WideCharToMultiByte(codePage, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), wideLength, text.data(), length, nullptr, nullptr);
    return text;
}

} // namespace

std::string gbkToUtf8(const char* text)
{
    return fromWide(CP_UTF8, toWide(gbCodePage(), text));
}

std::string utf8ToGbk(const char* text)
{
    // Undecodable UTF-8 arrives as U+FFFD, one per bad byte at most; as '?' it
    // keeps the result within twice the input's length.
    std::wstring wide = toWide(CP_UTF8, text);
    std::replace(wide.begin(), wide.end(), kUnicodeReplacement, L'?');
    return fromWide(gbCodePage(), wide);
}
