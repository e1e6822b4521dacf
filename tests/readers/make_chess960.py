#!/usr/bin/env python3
"""Writes the 960 start positions of Chess960, numbered as Scharnagl numbered
them, in X-FEN (castling KQkq) and in Shredder-FEN (the rooks' files), with
the record a reader must find for each: Event|White|FEN|legality|variant|
comment, the lines of sets.expected. A start with the king on the e file
and the rooks in the corners (standard chess's, number 518, and 17 others)
castles as standard chess does: it is written KQkq without a Variant; every
other one by the rooks' files with the Variant Chess960.
    make_chess960.py FOLDER    writes chess960-xfen.fen, chess960-shredder.fen
                               and chess960.expected (xfen first, then shredder)
"""
import sys


def back_rank(number):
    rank = [None] * 8
    number, bishop = divmod(number, 4)
    rank[2 * bishop + 1] = 'B'  # light squares: b, d, f, h
    number, bishop = divmod(number, 4)
    rank[2 * bishop] = 'B'  # dark squares: a, c, e, g
    number, queen = divmod(number, 6)
    free = [i for i in range(8) if rank[i] is None]
    rank[free[queen]] = 'Q'
    knights = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)][number]
    free = [i for i in range(8) if rank[i] is None]
    for k in knights:
        rank[free[k]] = 'N'
    free = [i for i in range(8) if rank[i] is None]
    for piece, i in zip('RKR', free):
        rank[i] = piece
    return ''.join(rank)


def main(folder):
    xfen, shredder, expected = [], [], {'x': [], 's': []}
    for number in range(960):
        rank = back_rank(number)
        board = f'{rank.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{rank}'
        rooks = [i for i, piece in enumerate(rank) if piece == 'R']
        files = ''.join('abcdefgh'[i] for i in reversed(rooks))  # king's side first
        standard = rank[0] == rank[7] == 'R' and rank[4] == 'K'
        rights = 'KQkq' if standard else files.upper() + files
        variant = '' if standard else 'Chess960'
        xfen.append(f'{board} w KQkq - 0 1')
        shredder.append(f'{board} w {files.upper()}{files} - 0 1')
        for kind in 'xs':
            expected[kind].append(f'Chess960 {number}|White to move|{board} w {rights} - 0 1|legal|{variant}|')
    with open(f'{folder}/chess960-xfen.fen', 'w') as out:
        for number, line in enumerate(xfen):
            out.write(f'[Event "Chess960 {number}"]\n{line}\n')
    with open(f'{folder}/chess960-shredder.fen', 'w') as out:
        for number, line in enumerate(shredder):
            out.write(f'[Event "Chess960 {number}"]\n{line}\n')
    with open(f'{folder}/chess960.expected', 'w') as out:
        out.write('\n'.join(expected['x'] + expected['s']) + '\n')


if __name__ == '__main__':
    main(sys.argv[1])
