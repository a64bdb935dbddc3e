// Transforms made in the matrix-shaper context give Little CMS's own bytes for every one of the
// 16.7 million 8-bit colours: in place and into another buffer (where the alpha byte must be left
// as it was), on rows with padding, on every vector path this processor has, for pairs of
// matrix-shaper profiles with parametric, gamma and sampled curves, with clipping on both sides.
// Pairs that Little CMS evaluates otherwise (an identity, a lookup table in the chain, other pixel
// formats and flags) are left to it. On another version of Little CMS the row evaluator stands
// aside, and the rows that expect it to take over fail: its tables must then be checked against
// that version's optimiser.
#include "ov/image/icc_profile_helpers.h"
#include "ov/image/matrix_shaper_transform.h"
#include "ov/image/simd_path.h"
#include "ov_resources.h"

#include <QtTest/QtTest>

#include <lcms2_plugin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using profile_maker = std::function<cmsHPROFILE()>;
using profile_chain = std::vector<profile_maker>;

cmsHPROFILE adobe_rgb()
{
    return static_cast<cmsHPROFILE>(ov::load_adobe_rgb_profile());
}

cmsHPROFILE srgb()
{
    return cmsCreate_sRGBProfile();
}

// Primaries wider than Adobe RGB's (a ProPhoto-like gamut) with a plain gamma of 1.8: most of
// it falls outside sRGB, so the matrix output is clipped below zero and above one.
cmsHPROFILE wide_gamma_18()
{
    const cmsCIExyY white { 0.3457, 0.3585, 1.0 };
    const cmsCIExyYTRIPLE primaries { { 0.7347, 0.2653, 1.0 }, { 0.1596, 0.8404, 1.0 },
        { 0.0366, 0.0001, 1.0 } };
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = { gamma, gamma, gamma };
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    return profile;
}

// sRGB's primaries with sampled curves that differ per channel (one of them with a flat part),
// the kind a camera or scanner profile carries.
cmsHPROFILE sampled_curves()
{
    const cmsCIExyY white { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE primaries { { 0.64, 0.33, 1.0 }, { 0.30, 0.60, 1.0 },
        { 0.15, 0.06, 1.0 } };
    cmsToneCurve* curves[3];
    for (int c = 0; c < 3; ++c) {
        std::vector<cmsUInt16Number> samples(1024);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double x = double(i) / double(samples.size() - 1);
            const double y
                = c == 2 ? std::min(1.0, 1.2 * std::pow(x, 2.4)) : std::pow(x, 2.0 + 0.3 * c);
            samples[i] = cmsUInt16Number(std::lround(y * 65535.0));
        }
        curves[c] = cmsBuildTabulatedToneCurve16(
            nullptr, cmsUInt32Number(samples.size()), samples.data());
    }
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    for (cmsToneCurve* curve : curves)
        cmsFreeToneCurve(curve);
    return profile;
}

// An abstract profile (brighter, more contrast) between two others: a lookup table in the
// middle, which Little CMS resamples instead.
cmsHPROFILE brighter()
{
    return cmsCreateBCHSWabstractProfile(17, 10.0, 1.1, 0.0, 0.0, 6504, 6504);
}

bool taken_by_rows(cmsHTRANSFORM transform)
{
    return _cmsGetTransformUserData(static_cast<_cmstransform_struct*>(transform)) != nullptr;
}

// Every 8-bit colour once, 4096 per row, each row followed by 12 bytes of padding; the alpha
// bytes vary so that a transform touching them would show.
constexpr int side = 4096;
constexpr int pitch = side * 4 + 12;

std::vector<std::uint8_t> every_colour()
{
    std::vector<std::uint8_t> pixels(std::size_t(pitch) * side, 0x3C);
    for (std::uint32_t c = 0; c < (1u << 24); ++c) {
        std::uint8_t* p = pixels.data() + std::size_t(c / side) * pitch + (c % side) * 4;
        p[0] = std::uint8_t(c);
        p[1] = std::uint8_t(c >> 8);
        p[2] = std::uint8_t(c >> 16);
        p[3] = std::uint8_t(c * 7 + 1);
    }
    return pixels;
}

// Counted only where the buffers differ: a byte loop over 64 MB is the slowest part of an
// unoptimised build.
std::size_t differing_bytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0)
        return 0;
    std::size_t count = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        count += a[i] != b[i];
    return count;
}

} // namespace

Q_DECLARE_METATYPE(profile_chain)

class tst_image_matrix_shaper_transform : public QObject {
    Q_OBJECT

    // Every colour, made once; and the rows' buffers of the same size, kept from row to row so
    // that each row neither builds the colours again nor faults in fresh pages.
    std::vector<std::uint8_t> source_;
    std::vector<std::uint8_t> in_place_;
    std::vector<std::uint8_t> elsewhere_;
    std::vector<std::uint8_t> actual_;

private slots:
    void initTestCase()
    {
        ov::init_toolkit_resources();
        cmsHPROFILE adobe = adobe_rgb();
        QVERIFY(adobe);
        cmsCloseProfile(adobe);
        source_ = every_colour();
    }

    void same_bytes_as_little_cms_data()
    {
        QTest::addColumn<profile_chain>("chain");
        QTest::addColumn<bool>("rows");
        QTest::newRow("Adobe RGB to sRGB") << profile_chain { adobe_rgb, srgb } << true;
        QTest::newRow("sRGB to Adobe RGB") << profile_chain { srgb, adobe_rgb } << true;
        QTest::newRow("wide gamut, gamma 1.8, to sRGB")
            << profile_chain { wide_gamma_18, srgb } << true;
        QTest::newRow("sRGB to wide gamut, gamma 1.8")
            << profile_chain { srgb, wide_gamma_18 } << true;
        QTest::newRow("sampled curves to Adobe RGB")
            << profile_chain { sampled_curves, adobe_rgb } << true;
        QTest::newRow("Adobe RGB to sampled curves")
            << profile_chain { adobe_rgb, sampled_curves } << true;
        QTest::newRow("sRGB to sRGB: curves only") << profile_chain { srgb, srgb } << false;
        QTest::newRow("Adobe RGB, brighter, sRGB: lookup table")
            << profile_chain { adobe_rgb, brighter, srgb } << false;
    }

    void same_bytes_as_little_cms()
    {
        QFETCH(profile_chain, chain);
        QFETCH(bool, rows);
        std::vector<cmsHPROFILE> profiles;
        for (const profile_maker& make : chain) {
            profiles.push_back(make());
            QVERIFY(profiles.back());
        }
        const auto count = cmsUInt32Number(profiles.size());
        cmsHTRANSFORM reference = cmsCreateMultiprofileTransform(
            profiles.data(), count, TYPE_BGRA_8, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
        cmsHTRANSFORM ours = cmsCreateMultiprofileTransformTHR(ov::detail::matrix_shaper_context(),
            profiles.data(), count, TYPE_BGRA_8, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
        for (cmsHPROFILE profile : profiles)
            cmsCloseProfile(profile);
        QVERIFY(reference && ours);
        QCOMPARE(taken_by_rows(ours), rows);
        QCOMPARE(cmsGetTransformInputFormat(ours), cmsUInt32Number(TYPE_BGRA_8));

        QCOMPARE(source_.size(), std::size_t(pitch) * side);
        // In place, as the image library converts its pictures: every colour.
        in_place_ = source_;
        cmsDoTransformLineStride(
            reference, in_place_.data(), in_place_.data(), side, side, pitch, pitch, 0, 0);
        // Into another buffer whose alpha bytes and padding must stay as they were; rows of a
        // width that leaves a few pixels after the last group of eight.
        constexpr int narrower = side - 3;
        elsewhere_.assign(source_.size(), 0xA5);
        cmsDoTransformLineStride(
            reference, source_.data(), elsewhere_.data(), narrower, side, pitch, pitch, 0, 0);
        for (const ov::simd_path path :
            { ov::simd_path::scalar, ov::simd_path::sse2, ov::simd_path::avx2 }) {
            // Little CMS's own evaluation takes no vector path of ours.
            if ((!rows && path != ov::simd_path::scalar) || !ov::force_image_simd_path(path))
                continue;
            actual_ = source_;
            cmsDoTransformLineStride(
                ours, actual_.data(), actual_.data(), side, side, pitch, pitch, 0, 0);
            const std::size_t in_place_differences = differing_bytes(in_place_, actual_);
            std::fill(actual_.begin(), actual_.end(), std::uint8_t(0xA5));
            cmsDoTransformLineStride(
                ours, source_.data(), actual_.data(), narrower, side, pitch, pitch, 0, 0);
            const std::size_t elsewhere_differences = differing_bytes(elsewhere_, actual_);
            ov::reset_image_simd_path();
            QVERIFY2(in_place_differences == 0, ov::simd_path_name(path));
            QVERIFY2(elsewhere_differences == 0, ov::simd_path_name(path));
        }
        cmsDeleteTransform(reference);
        cmsDeleteTransform(ours);
    }

    // Formats and flags the row evaluator does not take stay with Little CMS, with its bytes.
    void other_formats_and_flags_left_to_little_cms_data()
    {
        QTest::addColumn<cmsUInt32Number>("format");
        QTest::addColumn<cmsUInt32Number>("flags");
        QTest::newRow("RGB, 8 bits") << cmsUInt32Number(TYPE_RGB_8) << cmsUInt32Number(0);
        QTest::newRow("RGBA, 16 bits") << cmsUInt32Number(TYPE_RGBA_16) << cmsUInt32Number(0);
        QTest::newRow("BGRA, alpha copied")
            << cmsUInt32Number(TYPE_BGRA_8) << cmsUInt32Number(cmsFLAGS_COPY_ALPHA);
        QTest::newRow("BGRA, lookup table forced")
            << cmsUInt32Number(TYPE_BGRA_8) << cmsUInt32Number(cmsFLAGS_FORCE_CLUT);
    }

    void other_formats_and_flags_left_to_little_cms()
    {
        QFETCH(cmsUInt32Number, format);
        QFETCH(cmsUInt32Number, flags);
        cmsHPROFILE in = adobe_rgb();
        cmsHPROFILE out = srgb();
        cmsHTRANSFORM reference
            = cmsCreateTransform(in, format, out, format, INTENT_PERCEPTUAL, flags);
        cmsHTRANSFORM ours = cmsCreateTransformTHR(
            ov::detail::matrix_shaper_context(), in, format, out, format, INTENT_PERCEPTUAL, flags);
        cmsCloseProfile(in);
        cmsCloseProfile(out);
        QVERIFY(reference && ours);
        QVERIFY(!taken_by_rows(ours));
        const int bytes = int(T_BYTES(format) * (T_CHANNELS(format) + T_EXTRA(format)));
        const int count = 65536;
        std::vector<std::uint8_t> source(std::size_t(count) * bytes);
        std::uint32_t noise = 99;
        for (std::uint8_t& b : source) {
            noise = noise * 1664525u + 1013904223u;
            b = std::uint8_t(noise >> 24);
        }
        std::vector<std::uint8_t> expected(source.size(), 0x11);
        std::vector<std::uint8_t> actual(source.size(), 0x11);
        cmsDoTransform(reference, source.data(), expected.data(), count);
        cmsDoTransform(ours, source.data(), actual.data(), count);
        QCOMPARE(differing_bytes(expected, actual), std::size_t(0));
        cmsDeleteTransform(reference);
        cmsDeleteTransform(ours);
    }
};

QTEST_GUILESS_MAIN(tst_image_matrix_shaper_transform)
#include "tst_image_matrix_shaper_transform.moc"
