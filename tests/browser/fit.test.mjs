// The game page on phones and a tablet of several shapes, upright and turned, each with a notch
// and rounded corners (safe-area insets, stood in for by the page's --sbs-safe-* properties): the
// couple at both edges of the lane is in the view, every label and button of the overlay and of
// the end page is inside the safe area, and every button a player taps is at least 44 CSS px
// square and clear of the other parts of the overlay.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  Finger, PAGE_CONCURRENCY, PHONE, centre, decodePng, frames, loadGame, node, sharedBrowser, until,
} from './harness.mjs';

const phone = (width, height, deviceScaleFactor) =>
  ({ viewport: { width, height }, deviceScaleFactor, hasTouch: true, isMobile: true });
const turned = (device) => ({ ...device, viewport: { width: device.viewport.height, height: device.viewport.width } });

const DEVICES = [
  ['390x844 x3', phone(390, 844, 3)],
  ['360x800 x3', phone(360, 800, 3)],
  ['412x915 x2.6', phone(412, 915, 2.6)],
  ['820x1180 x2 (a tablet)', phone(820, 1180, 2)],
];
// A notch above and the home bar below when upright; turned, the notch is at the left.
const UPRIGHT_INSETS = { top: 47, right: 0, bottom: 34, left: 0 };
const TURNED_INSETS = { top: 0, right: 47, bottom: 21, left: 47 };

// What the player reads and taps during play, and on the end page (laid out while hidden too).
const READ = [
  'tag:UIM/GemaWate/Level/LevelText', 'tag:UIM/GemaWate/ZuanShi', 'tag:UIM/Slider', 'tag:UIM/Mute',
  'tag:UIM/GemaWate/TAPTOPLAY/Label', 'tag:UIM/GemaWate/TAPTOPLAY/Hand',
  'tag:UIM/Game Interface/Text', 'tag:UIM/Game Interface/LevelText',
  'tag:UIM/Game Interface/ZuanShi/Continue', 'tag:UIM/Game Interface/ZuanShi/Retry',
];
const TAPPED = ['tag:UIM/Mute', 'tag:UIM/Game Interface/ZuanShi/Continue', 'tag:UIM/Game Interface/ZuanShi/Retry'];
// Each button a player taps, and the parts of the overlay and of the end page it must not touch.
const END_PAGE_PARTS = ['tag:UIM/Game Interface/Text', 'tag:UIM/Game Interface/LevelText'];
const NEIGHBOURS = {
  'tag:UIM/Mute': [
    'tag:UIM/GemaWate/Level', 'tag:UIM/GemaWate/ZuanShi', 'tag:UIM/Slider/Love_Back/LeftLoveBack',
    'tag:UIM/Slider/Love_Back/RightLoveBack', 'tag:UIM/Slider/Love_Back/LineBack', 'tag:UIM/GemaWate/TAPTOPLAY',
    ...END_PAGE_PARTS, 'tag:UIM/Game Interface/ZuanShi',
  ],
  'tag:UIM/Game Interface/ZuanShi/Continue': END_PAGE_PARTS,
  'tag:UIM/Game Interface/ZuanShi/Retry': END_PAGE_PARTS,
};

const rectOf = (page, selector) => page.evaluate((s) => window.sbs.screenRect(s), selector);
const overlaps = (a, b) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
const show = (r) => `x ${r.x.toFixed(1)} y ${r.y.toFixed(1)} ${r.width.toFixed(1)}x${r.height.toFixed(1)}`;

describe('the view and the overlay on every screen', { concurrency: PAGE_CONCURRENCY }, () => {
  const { served, withPage } = sharedBrowser();

  for (const [name, upright] of DEVICES) {
    for (const [way, device, insets] of [['upright', upright, UPRIGHT_INSETS], ['turned', turned(upright), TURNED_INSETS]]) {
      test(`${name} ${way}`, async () => {
        // Set once the document is there (an init script runs before it has its root element).
        const setInsets = `document.addEventListener('DOMContentLoaded', () => {${Object.entries(insets)
          .map(([side, px]) => `document.documentElement.style.setProperty('--sbs-safe-${side}', '${px}px');`)
          .join(' ')}});`;
        await withPage(device, async ({ page, cdp, problems }) => {
          await loadGame(page, served.url);
          await frames(page, 5);
          const { width, height } = device.viewport;
          const safe = { x0: insets.left, y0: insets.top, x1: width - insets.right, y1: height - insets.bottom };
          const slack = 0.5;

          for (const selector of READ) {
            const r = await rectOf(page, selector);
            assert.ok(r && r.width > 0 && r.height > 0, `${selector}: ${JSON.stringify(r)}`);
            assert.ok(r.x >= safe.x0 - slack && r.y >= safe.y0 - slack && r.x + r.width <= safe.x1 + slack &&
                      r.y + r.height <= safe.y1 + slack,
                      `${selector} at ${show(r)} leaves the safe area ${JSON.stringify(safe)}`);
          }
          for (const selector of TAPPED) {
            const r = await rectOf(page, selector);
            assert.ok(r.width >= 44 && r.height >= 44, `${selector} is only ${show(r)}`);
          }
          for (const [button, others] of Object.entries(NEIGHBOURS)) {
            const b = await rectOf(page, button);
            for (const selector of others) {
              const r = await rectOf(page, selector);
              assert.ok(!overlaps(b, r), `${button} at ${show(b)} touches ${selector} at ${show(r)}`);
            }
          }

          // Walking, then the man dragged to each edge of the lane (a few swipes if one is not
          // enough): both of the couple are in the view there.
          const finger = new Finger(page, cdp);
          await finger.tap(width / 2, height * 0.6);
          await until('the walk', async () => (await node(page, 'tag:Player')).position[2] > 0.5, 30_000);
          for (const side of [-1, 1]) {
            await until(`the man at ${side * 2}`, async () => {
              if (Math.abs((await node(page, 'tag:Player/Man')).position[0] - side * 2) < 1e-3) return true;
              const from = side < 0 ? width * 0.9 : width * 0.1;
              await finger.down(from, height * 0.6);
              await finger.moveTo(width - from, height * 0.6, 8);
              await finger.up();
              return false;
            }, 60_000);
            for (const who of ['tag:Player/Man', 'tag:Player/Woman']) {
              const r = await rectOf(page, who);
              assert.ok(r && r.x >= -slack && r.y >= -slack && r.x + r.width <= width + slack &&
                        r.y + r.height <= height + slack,
                        `${who} at the lane's edge is at ${r && show(r)}, out of the ${width}x${height} view`);
            }
          }
          assert.deepEqual(problems, []);
        }, { initScripts: [setInsets] });
      });
    }
  }
  // The speaker darkens as the finger lands on it, before anything is clicked; the mute follows
  // on the release, and the look comes back.
  test('a button looks pressed while the finger is down on it, and clicks on the release', () =>
    withPage(PHONE, async ({ page, cdp, problems }) => {
      await loadGame(page, served.url);
      await frames(page, 5);
      const r = await rectOf(page, 'tag:UIM/Mute');
      // A spot of the disc between its edge and the speaker icon.
      const spot = { x: Math.round(r.x + r.width * 0.16), y: Math.round(r.y + r.height / 2) };
      const shade = async () => {
        await frames(page, 3);
        const shot = decodePng(await page.screenshot({ scale: 'css', clip: { ...spot, width: 1, height: 1 } }));
        return shot.pixels[0] + shot.pixels[1] + shot.pixels[2];
      };
      const idle = await shade();
      const finger = new Finger(page, cdp);
      const at = centre(r);
      await finger.down(at.x, at.y);
      const held = await shade();
      assert.ok(held <= idle - 9, `the speaker under the finger is not darker: ${held} against ${idle}`);
      assert.equal((await page.evaluate(() => window.sbs.audio())).muted, false, 'muted before the release');
      await finger.up();
      await until('the mute', async () => (await page.evaluate(() => window.sbs.audio())).muted, 10_000);
      const after = await shade();
      assert.ok(Math.abs(after - idle) <= 3, `the speaker stays dark after the release: ${after} against ${idle}`);
      assert.deepEqual(problems, []);
    }));
});
