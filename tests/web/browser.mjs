// Headless Chromium for the page tests: Debian's chromium, found on PATH,
// driven by puppeteer-core (which downloads no browser), with a fresh
// profile and the page served from the built site on 127.0.0.1.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import puppeteer from "puppeteer-core";

import { site } from "./support.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

function chromium() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not this name
    }
  }
  throw new Error("chromium is not on PATH (Debian: apt-get install chromium)");
}

// The page, loaded and ready; close() ends the browser, the server and the profile.
export async function openPage({ beforeLoad } = {}) {
  const { serve } = await import(path.join(here, "../../bridges/web/serve.mjs"));
  const { server, url } = await serve(site());
  const profile = mkdtempSync(path.join(os.tmpdir(), "movra-chromium-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--autoplay-policy=no-user-gesture-required",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--no-first-run",
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium(), headless: true, args, protocolTimeout: 120000 });
  const close = async () => {
    await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  };
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    await page.goto(url);
    await page.waitForFunction(() => window.movra?.ready === true, { timeout: 60000 });
    return { page, errors, close };
  } catch (e) {
    await close();
    throw e;
  }
}

// Float32Arrays through the page boundary, as base64 of their bytes.
export const pageHelpers = () => {
  window.toBase64 = (samples) => {
    const bytes = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(s);
  };
};

export function fromBase64(text) {
  const b = Buffer.from(text, "base64");
  return new Float32Array(b.buffer.slice(b.byteOffset, b.byteOffset + b.length));
}
