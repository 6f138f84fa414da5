// Serves the built page (build/web) on 127.0.0.1, with nothing from the
// network: node bridges/web/serve.mjs [folder] [port]. Prints the address.
// Only the site's own kinds of file are served (not the build's other files).
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".json": "application/json",
  ".wasm": "application/wasm",
  ".render": "text/plain; charset=utf-8",
  ".png": "image/png",
};

// Starts serving `folder`; resolves to the server and its address.
export function serve(folder, port = 0) {
  const root = path.resolve(folder);
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    const name = decodeURIComponent(url.pathname) === "/" ? "/index.html" : decodeURIComponent(url.pathname);
    const file = path.resolve(root, `.${name}`);
    const type = types[path.extname(file)];
    if (!type || !file.startsWith(root + path.sep) || file.includes(`${path.sep}CMakeFiles${path.sep}`)) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { "Content-Type": type, "Cache-Control": "no-store" }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] ?? "build/web";
  const { url } = await serve(folder, Number(process.argv[3] ?? 8027));
  console.log(`movra: serving ${folder} at ${url} (Ctrl-C stops)`);
}
