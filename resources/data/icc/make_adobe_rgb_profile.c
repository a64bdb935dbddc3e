/* Writes an ICC profile of the Adobe RGB (1998) colour space, built by Little CMS from the
 * published definition of the space: D65 white point, the red, green and blue primaries and a
 * pure power curve of 563/256 for every channel. The build runs it to make the profile of the
 * toolkit's resources:
 *     make_adobe_rgb_profile <output.icc>
 */
#include <lcms2.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int set_text(cmsHPROFILE profile, cmsTagSignature tag, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(NULL, 1);
    int ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text) && cmsWriteTag(profile, tag, mlu);
    cmsMLUfree(mlu);
    return ok;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s <output.icc>\n", argv[0]);
        return 2;
    }
    const cmsCIExyY white = { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE primaries = {
        { 0.6400, 0.3300, 1.0 },
        { 0.2100, 0.7100, 1.0 },
        { 0.1500, 0.0600, 1.0 },
    };
    cmsToneCurve* curve = cmsBuildGamma(NULL, 563.0 / 256.0);
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    if (!profile) {
        fprintf(stderr, "make_adobe_rgb_profile: Little CMS could not build the profile\n");
        return 1;
    }
    /* Version 2 profiles are read by every colour-managed program. */
    cmsSetProfileVersion(profile, 2.1);
    cmsSetHeaderRenderingIntent(profile, INTENT_PERCEPTUAL);
    if (!set_text(profile, cmsSigProfileDescriptionTag, "Adobe RGB (1998) compatible")
        || !set_text(profile, cmsSigCopyrightTag, "No copyright, use freely")) {
        fprintf(stderr, "make_adobe_rgb_profile: cannot write the profile's texts\n");
        cmsCloseProfile(profile);
        return 1;
    }
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, NULL, &size) || size < 128) {
        fprintf(stderr, "make_adobe_rgb_profile: cannot serialise the profile\n");
        cmsCloseProfile(profile);
        return 1;
    }
    unsigned char* bytes = malloc(size);
    if (!bytes || !cmsSaveProfileToMem(profile, bytes, &size)) {
        fprintf(stderr, "make_adobe_rgb_profile: cannot serialise the profile\n");
        free(bytes);
        cmsCloseProfile(profile);
        return 1;
    }
    cmsCloseProfile(profile);
    /* A fixed creation date (bytes 24 to 35 of the header), so every build makes the same
     * file: 2000-01-01 00:00:00. */
    static const unsigned char date[12] = { 0x07, 0xD0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0 };
    memcpy(bytes + 24, date, sizeof date);

    FILE* out = fopen(argv[1], "wb");
    int ok = out && fwrite(bytes, 1, size, out) == size;
    if (out && fclose(out) != 0)
        ok = 0;
    free(bytes);
    if (!ok) {
        fprintf(stderr, "make_adobe_rgb_profile: cannot write %s\n", argv[1]);
        remove(argv[1]);
        return 1;
    }
    return 0;
}
