// Reads a standard PGN file with @mliebelt/pgn-parser, all games at once, and
// prints one line per game: Event|White|FEN|Variant|comment as it holds them.
//   node pgnparser-read.cjs NODE_MODULES_PARENT PGN
// A tag value comes back unescaped, and the comment before the result
// without its braces.
'use strict';
const fs = require('fs');
const { parseGames } = require(require.resolve('@mliebelt/pgn-parser', { paths: [process.argv[2]] }));

const text = fs.readFileSync(process.argv[3], 'utf8');
for (const game of parseGames(text)) {
    const tags = game.tags || {};
    // The comment's line breaks read as the blanks they stand for.
    const comment = game.gameComment ? game.gameComment.comment.replace(/\r?\n/g, ' ') : '';
    console.log([tags.Event, tags.White, tags.FEN, tags.Variant || '', comment].join('|'));
}
