// Kestrov — the worked example every test starts from: two studies with their
// side markers, and the exact PGN they convert into.

#pragma once

#include <string_view>

namespace Kestrov::Testing {

inline constexpr std::string_view WorkedExample = "[Event \"Study 1\"]\r\n[White \"Mate in 2\"]\r\n"
                                                  "8/8/8/8/8/8/6k1/4K2R\r\n[Event \"Study 2\"]\r\n"
                                                  "[Black \"Draw\"]\r\n8/8/8/8/8/8/5kq1/7K\r\n";
inline constexpr std::string_view WorkedOutput =
    "[Event \"Study 1\"]\r\n[White \"White to move\"]\r\n"
    "[FEN \"8/8/8/8/8/8/6k1/4K2R w\"]\r\n*\r\n"
    "[Event \"Study 2\"]\r\n[White \"Black to move\"]\r\n"
    "[FEN \"8/8/8/8/8/8/5kq1/7K b\"]\r\n*\r\n";

} // namespace Kestrov::Testing
