#pragma once

// Registers the application's bundle (profiles, images, translations) and the toolkit's.
// Idempotent.
void tessaline_init_resources();
