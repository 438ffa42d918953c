// The picture of what a run's dialogue was about, as SVG markup: the ring
// and point A (ringtest), the graph with its jump and poles (piecewise),
// the table's V (abstable), the byte cells of the six types (typeshow),
// one file each under pictures/. Each is drawn from the run alone: the
// answers as the program read them and the lines it printed. The result
// shown is always the program's (its verdict, its y, its table, its
// printed values); the page computes only positions and, for orientation,
// the curves the exercises are about.
//
// picture(run, lang) -> { svg, title, desc } or null when the run has
// nothing to draw (a program without a picture, a run that ended before
// its numbers were read).
//   run: { program, input, output, report }: input is what the program
//   read, output its standard output, report its standard error, all as
//   text with the programs' CR LF.
//   lang: 'en' or 'ru', the language of the title and the description.
//
// The page loads this file after the first prompt shows, as the classic
// script pictures.js (consolePictures.picture), so it never delays it.
import { graph } from './pictures/graph.js';
import { ring } from './pictures/ring.js';
import { svg } from './pictures/svg.js';
import { table } from './pictures/table.js';
import { types } from './pictures/types.js';

const DRAW = { ringtest: ring, piecewise: graph, abstable: table, typeshow: types };

export function picture(run, lang = 'en') {
  const draw = DRAW[run.program];
  if (!draw) return null;
  const drawn = draw(run, lang === 'ru' ? 'ru' : 'en');
  if (!drawn) return null;
  return {
    title: drawn.title,
    desc: drawn.desc,
    svg: svg(drawn.kind, drawn.width, drawn.height, drawn.title, drawn.desc, drawn.body),
  };
}
