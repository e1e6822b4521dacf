# Reads a standard PGN file with PyChess's own PGN reader (its Python
# modules, without its window), game by game, and writes one line per game
# to OUTPUT: Event|White|Black|FEN of the position PyChess sets up, or
# "refused: REASON". PyChess takes one game from a string at a time, so the
# file is cut at the blank line that follows each game's "*". (PyChess
# writes to standard output itself, so the lines go to a file.)
#   python3 pychess-read.py PGN OUTPUT
import io
import sys

from pychess.Savers import pgn

text = open(sys.argv[1], encoding='utf-8', newline='').read()
end = '*\r\n\r\n'
with open(sys.argv[2], 'w', encoding='utf-8') as out:
    for tags in text.split(end)[:-1]:
        try:
            model = pgn.load(io.StringIO(tags + end)).loadToModel(None)
            line = '|'.join([model.tags['Event'], model.tags['White'], model.tags['Black'],
                             model.boards[0].asFen()])
        except Exception as error:  # what PyChess refuses, it raises
            line = 'refused: %s: %s' % (type(error).__name__, error)
        out.write(line.replace('\n', ' ') + '\n')
