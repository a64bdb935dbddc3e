#pragma once

// Registers the application's bundle (profiles, images, translations, the fonts file beside
// the program) and the toolkit's.
// Idempotent.
void tessaline_init_resources();
