// The program's WebAssembly is built into this script as a data: address.
// It is compiled from those bytes directly, never fetched: a page whose
// Content-Security-Policy allows no data: connection runs all the same.
// Emscripten 3.1.6 names that address in wasmBinaryFile before this hook
// runs; later releases leave it unset until after and give findWasmBinary.
Module['instantiateWasm'] = (imports, receive) => {
  const address = typeof findWasmBinary === 'function' ? findWasmBinary() : wasmBinaryFile;
  WebAssembly.instantiate(tryParseAsDataURI(address), imports)
    .then((result) => receive(result.instance, result.module))
    .catch((error) => err(`the program cannot start: ${error}`));
  return {};
};
