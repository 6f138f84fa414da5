// Takes the picture of the page in docs/web.png: korvid~ shown, audio
// running, a few notes played. Run with MOVRA_WEB_SITE=build/web from the
// top folder: node tests/web/screenshot.mjs docs/web.png
import { openPage } from "./browser.mjs";

const out = process.argv[2] ?? "docs/web.png";
const { page, close } = await openPage();
try {
  await page.setViewport({ width: 1200, height: 1000 });
  await page.select("#voice", "1");
  await page.evaluate(() => movra.live.start());
  for (const key of ["a", "d", "g", "k"]) {
    await page.keyboard.press(key);
    // Let each note sound for a quarter of a second of audio.
    await page.evaluate(() => new Promise((resolve) => {
      const until = movra.live.context.currentTime + 0.25;
      const tick = () => (movra.live.context.currentTime >= until ? resolve() : requestAnimationFrame(tick));
      tick();
    }));
  }
  await page.screenshot({ path: out, fullPage: true });
} finally {
  await close();
}
