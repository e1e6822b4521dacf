// Reads a standard PGN file with chessops (the library of lichess, which
// knows Chess960) and prints one line per game: Event|White|FEN of the
// position chessops sets up from the game's tags, or "refused: REASON".
// With --fens, reads lines of FEN|variant instead and prints the FEN of the
// position chessops sets up from each, so that a FEN written by hand and
// one read from a game can be compared as chessops holds them: castling in
// its own letters, the en-passant square as given, the clocks as read.
//   node chessops-read.mjs NODE_MODULES_PARENT PGN
//   node chessops-read.mjs NODE_MODULES_PARENT --fens FILE
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

// chessops is a module of ECMAScript only: imported from its folder.
const load = (name) =>
    import(pathToFileURL(path.join(process.argv[2], 'node_modules/chessops/dist/esm', name)).href);
const { parsePgn, startingPosition } = await load('pgn.js');
const { makeFen } = await load('fen.js');

// The position's FEN with its en-passant square as given, even where no
// capture is possible, and its clocks as read.
const fenOf = (position) =>
    makeFen({ ...position.toSetup(), epSquare: position.epSquare, halfmoves: position.halfmoves });

const positionLine = (headers) =>
    startingPosition(headers).unwrap(fenOf, (error) => `refused: ${error.message}`);

if (process.argv[3] === '--fens') {
    for (const line of fs.readFileSync(process.argv[4], 'utf8').split('\n').slice(0, -1)) {
        const [fen, variant] = line.split('|');
        const headers = new Map([['FEN', fen]]);
        if (variant) headers.set('Variant', variant);
        console.log(positionLine(headers));
    }
} else {
    for (const game of parsePgn(fs.readFileSync(process.argv[3], 'utf8'))) {
        const position = positionLine(game.headers);
        console.log(position.startsWith('refused')
            ? position
            : `${game.headers.get('Event')}|${game.headers.get('White')}|${position}`);
    }
}
