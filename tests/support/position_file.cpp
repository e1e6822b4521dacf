// Kestrov — a large, realistic position file.

#include "position_file.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace Kestrov::Testing {

namespace {

// Piece placement of a plausible position: a few pieces on an 8 x 8 board.
std::string RandomPlacement(std::mt19937& random) {
    static constexpr char Pieces[] = "PPPPNBRQKpppppnbrqk";
    std::string board(64, ' ');
    const int count = 6 + static_cast<int>(random() % 20);
    for (int i = 0; i < count; ++i)
        board[random() % 64] = Pieces[random() % (sizeof(Pieces) - 1)];

    std::string fen;
    for (int rank = 0; rank < 8; ++rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char square = board[static_cast<std::size_t>(rank * 8 + file)];
            if (square == ' ') {
                ++empty;
                continue;
            }
            if (empty)
                fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += square;
        }
        if (empty)
            fen += static_cast<char>('0' + empty);
        if (rank < 7)
            fen += '/';
    }
    return fen;
}

} // namespace

std::int64_t WritePositionFile(const std::string& path, int records) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return -1;
    std::mt19937 random(20261212);
    std::string record;
    for (int i = 1; i <= records; ++i) {
        const bool white = random() % 2;
        record = "[Event \"Problem " + std::to_string(i) + "\"]\r\n";
        record += "[Site \"Composers' Circle, round " + std::to_string(i % 97) + "\"]\r\n";
        record += white ? "[White \"Mate in 2\"]\r\n" : "[Black \"Mate in 3\"]\r\n";
        record += RandomPlacement(random) + (white ? " w - - 0 1" : " b - - 0 1") + "\r\n\r\n";
        std::fwrite(record.data(), 1, record.size(), file);
    }
    const long size = std::ftell(file);
    return std::fclose(file) == 0 ? size : -1;
}

std::int64_t WriteOneLineFile(const std::string& path, std::int64_t bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return -1;
    std::string piece;
    while (piece.size() < 1 << 20)
        piece += "8/";
    bool written = true;
    for (std::int64_t left = bytes; left > 0 && written;) {
        const auto count = static_cast<std::size_t>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(piece.size())));
        written = std::fwrite(piece.data(), 1, count, file) == count;
        left -= static_cast<std::int64_t>(count);
    }
    return std::fclose(file) == 0 && written ? bytes : -1;
}

} // namespace Kestrov::Testing
