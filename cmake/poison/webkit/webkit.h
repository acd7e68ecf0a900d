#error "tavrine_core is platform-neutral: <webkit/webkit.h> belongs in src/platform/gtk"
