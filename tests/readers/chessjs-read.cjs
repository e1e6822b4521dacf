// Loads each game of a standard PGN file with chess.js in its strict mode, in
// which a game starts from its FEN tag only when SetUp "1" stands beside it,
// and prints one line per game: Event|White|FEN as chess.js holds it, or
// "refused: REASON". chess.js reads one game at a time, so the file is cut
// at the blank line that follows each game's "*" (after its comment, if any).
//   node chessjs-read.cjs NODE_MODULES_PARENT PGN
'use strict';
const fs = require('fs');
const { Chess } = require(require.resolve('chess.js', { paths: [process.argv[2]] }));

const text = fs.readFileSync(process.argv[3], 'utf8');
const end = '*\r\n\r\n';
for (const tags of text.split(end).slice(0, -1)) {
    const chess = new Chess();
    try {
        chess.loadPgn(tags + end, { strict: true });
        const headers = chess.getHeaders();
        // The en-passant square as loaded, even where no capture is possible.
        const fen = chess.fen({ forceEnpassantSquare: true });
        console.log(`${headers.Event}|${headers.White}|${fen}`);
    } catch (error) {
        console.log(`refused: ${error.message}`);
    }
}
