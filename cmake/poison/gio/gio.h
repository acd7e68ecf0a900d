#error "tavrine_core is platform-neutral: <gio/gio.h> belongs in src/platform/gtk"
