// Loads the navigation module the game's walkable surface runs on and puts it on globalThis.hhNav,
// where the game module's bridge finds it. No bundler: the module's files sit beside this one. The
// bridge uses the module's own classes (hhNav.Module), so the package's JavaScript wrapper around
// them is not loaded (nor shipped).
// `options` go to the module's factory (e.g. { wasmBinary } where nothing can be fetched).
let loading = null;

export async function loadNavigation(options = {}) {
  if (globalThis.hhNav) return globalThis.hhNav;
  if (!loading) {
    loading = (async () => {
      const here = new URL('./', import.meta.url);
      const wasm = await import(new URL('recast-navigation.wasm.js', here).href);
      const Module = await wasm.default({ locateFile: (file) => new URL(file, here).href, ...options });
      globalThis.hhNav = { Module };
      return globalThis.hhNav;
    })();
    // A failed load may be tried again (the network may be back).
    loading.catch(() => { loading = null; });
  }
  return loading;
}
