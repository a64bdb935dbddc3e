#include "ov/image/matrix_shaper_transform.h"

#include "ov/image/simd_path.h"

#include <lcms2_plugin.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

// Little CMS's own pipeline optimiser: exported by the library though its header is internal.
// The transform factory runs it on a copy to learn which evaluation Little CMS would pick.
extern "C" cmsBool _cmsOptimizePipeline(cmsContext context, cmsPipeline** lut,
    cmsUInt32Number intent, cmsUInt32Number* input_format, cmsUInt32Number* output_format,
    cmsUInt32Number* flags);

namespace ov::detail {

namespace {

// The tables of Little CMS's 8-bit matrix-shaper evaluator: the input curves in 1.14 fixed
// point per input byte, the matrix and offset in 1.14, and the output curves per 1.14 step,
// already reduced to the output byte. The output curves have room for reading four bytes at
// their last step, as the vector gathers do.
struct matrix_shaper_tables {
    std::int32_t shaper1[3][256];
    std::int32_t matrix[3][3];
    std::int32_t offset[3];
    std::uint8_t shaper2[3][16388];
};

// Little CMS's own rounding helpers, repeated because they are internal to it; the tables must
// come out bit for bit as Little CMS computes them.
std::int32_t to_1fixed14(double x)
{
    return std::int32_t(std::floor(x * 16384.0 + 0.5));
}

int quick_floor(double value)
{
    const double magic = 68719476736.0 * 1.5;
    union {
        double d;
        int halves[2];
    } temp;
    temp.d = value + magic;
    return temp.halves[0] >> 16;
}

std::uint16_t quick_saturate_word(double d)
{
    d += 0.5;
    if (d <= 0)
        return 0;
    if (d >= 65535.0)
        return 0xffff;
    return std::uint16_t(quick_floor(d - 32767.0) + 32767U);
}

std::uint8_t word_to_byte(std::uint16_t w)
{
    return std::uint8_t(((std::uint32_t(w) * 65281U + 8388608U) >> 24) & 0xFFU);
}

bool close_to_identity(const double m[9])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs((i == j ? 1.0 : 0.0) - m[3 * i + j]) < 1.0 / 65535.0))
                return false;
    return true;
}

// Builds the tables from a pipeline Little CMS has pre-optimised, on the same conditions as its
// matrix-shaper optimisation: curves, matrix, [matrix,] curves, not an identity matrix.
std::unique_ptr<matrix_shaper_tables> tables_for(cmsPipeline* lut)
{
    cmsStage *curve1 = nullptr, *matrix1 = nullptr, *matrix2 = nullptr, *curve2 = nullptr;
    double product[9];
    const double* offset = nullptr;
    if (cmsPipelineCheckAndRetreiveStages(lut, 4, cmsSigCurveSetElemType, cmsSigMatrixElemType,
            cmsSigMatrixElemType, cmsSigCurveSetElemType, &curve1, &matrix1, &matrix2, &curve2)) {
        const auto* first = static_cast<const _cmsStageMatrixData*>(cmsStageData(matrix1));
        const auto* second = static_cast<const _cmsStageMatrixData*>(cmsStageData(matrix2));
        if (first->Offset)
            return nullptr;
        const double* a = second->Double;
        const double* b = first->Double;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                product[3 * i + j]
                    = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
        offset = second->Offset;
    } else if (cmsPipelineCheckAndRetreiveStages(lut, 3, cmsSigCurveSetElemType,
                   cmsSigMatrixElemType, cmsSigCurveSetElemType, &curve1, &matrix1, &curve2)) {
        const auto* only = static_cast<const _cmsStageMatrixData*>(cmsStageData(matrix1));
        std::memcpy(product, only->Double, sizeof(product));
        offset = only->Offset;
    } else {
        return nullptr;
    }
    // Little CMS joins the curves of an identity instead.
    if (close_to_identity(product) && !offset)
        return nullptr;

    auto tables = std::make_unique<matrix_shaper_tables>();
    const auto* in_curves = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(curve1));
    const auto* out_curves = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(curve2));
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            const float y = cmsEvalToneCurveFloat(in_curves->TheCurves[c], float(i / 255.0));
            tables->shaper1[c][i] = y < 131072.0 ? to_1fixed14(y) : 0x7fffffff;
        }
        for (int i = 0; i < 16385; ++i) {
            float v = cmsEvalToneCurveFloat(out_curves->TheCurves[c], float(i / 16384.0));
            if (v < 0)
                v = 0;
            if (v > 1.0)
                v = 1.0;
            tables->shaper2[c][i] = word_to_byte(quick_saturate_word(v * 65535.0));
        }
        for (int j = 0; j < 3; ++j)
            tables->matrix[c][j] = to_1fixed14(product[3 * c + j]);
        tables->offset[c] = offset ? to_1fixed14(offset[c]) : 0;
    }
    return tables;
}

// The Little CMS whose matrix-shaper optimisation tables_for repeats.
constexpr int mirrored_version = 2140;

// Handing the tables from the optimisation probe to the transform factory that runs it, on the
// same thread.
thread_local bool probing = false;
thread_local std::unique_ptr<matrix_shaper_tables> probed;

// Only while probing: records the tables, and claims every pipeline so that Little CMS does not
// go on to build optimisations of a pipeline that is thrown away.
cmsBool probe_optimisation(cmsPipeline** lut, cmsUInt32Number, cmsUInt32Number* input_format,
    cmsUInt32Number* output_format, cmsUInt32Number*)
{
    if (!probing)
        return FALSE;
    if (T_CHANNELS(*input_format) == 3 && T_CHANNELS(*output_format) == 3)
        probed = tables_for(*lut);
    return TRUE;
}

// The evaluator: Little CMS's arithmetic (32-bit products that may wrap, an arithmetic shift),
// its clamping, its byte order (blue, green, red; the alpha byte of the output left as it was).
void scalar_pixels(
    const matrix_shaper_tables* t, const std::uint8_t* in, std::uint8_t* out, cmsUInt32Number count)
{
    const auto channel = [t](int c, std::int32_t r, std::int32_t g, std::int32_t b) {
        const std::uint32_t sum = std::uint32_t(t->matrix[c][0]) * std::uint32_t(r)
            + std::uint32_t(t->matrix[c][1]) * std::uint32_t(g)
            + std::uint32_t(t->matrix[c][2]) * std::uint32_t(b) + std::uint32_t(t->offset[c])
            + 0x2000U;
        const std::int32_t l = std::int32_t(sum) >> 14;
        return t->shaper2[c][l < 0 ? 0 : (l > 16384 ? 16384 : l)];
    };
    for (cmsUInt32Number x = 0; x < count; ++x, in += 4, out += 4) {
        const std::int32_t r = t->shaper1[0][in[2]];
        const std::int32_t g = t->shaper1[1][in[1]];
        const std::int32_t b = t->shaper1[2][in[0]];
        const std::uint8_t red = channel(0, r, g, b);
        const std::uint8_t green = channel(1, r, g, b);
        const std::uint8_t blue = channel(2, r, g, b);
        out[0] = blue;
        out[1] = green;
        out[2] = red;
    }
}

#if defined(__x86_64__)
// Eight pixels at a time, the same integer arithmetic; the rest of a row as above.
__attribute__((target("avx2"))) void avx2_pixels(
    const matrix_shaper_tables* t, const std::uint8_t* in, std::uint8_t* out, cmsUInt32Number count)
{
    const __m256i low_byte = _mm256_set1_epi32(0xFF);
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi32(16384);
    __m256i matrix[3][3], offset[3];
    for (int c = 0; c < 3; ++c) {
        for (int j = 0; j < 3; ++j)
            matrix[c][j] = _mm256_set1_epi32(t->matrix[c][j]);
        offset[c] = _mm256_set1_epi32(int(std::uint32_t(t->offset[c]) + 0x2000U));
    }
    cmsUInt32Number x = 0;
    for (; x + 8 <= count; x += 8, in += 32, out += 32) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i r = _mm256_i32gather_epi32(
            t->shaper1[0], _mm256_and_si256(_mm256_srli_epi32(pixels, 16), low_byte), 4);
        const __m256i g = _mm256_i32gather_epi32(
            t->shaper1[1], _mm256_and_si256(_mm256_srli_epi32(pixels, 8), low_byte), 4);
        const __m256i b
            = _mm256_i32gather_epi32(t->shaper1[2], _mm256_and_si256(pixels, low_byte), 4);
        __m256i result
            = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(out)), alpha);
        for (int c = 0; c < 3; ++c) {
            __m256i sum = _mm256_add_epi32(
                _mm256_mullo_epi32(matrix[c][0], r), _mm256_mullo_epi32(matrix[c][1], g));
            sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(matrix[c][2], b));
            sum = _mm256_add_epi32(sum, offset[c]);
            __m256i step = _mm256_srai_epi32(sum, 14);
            step = _mm256_min_epi32(_mm256_max_epi32(step, zero), top);
            const __m256i value = _mm256_and_si256(
                _mm256_i32gather_epi32(reinterpret_cast<const int*>(t->shaper2[c]), step, 1),
                low_byte);
            // Red goes to the third byte, blue to the first.
            result = _mm256_or_si256(result, _mm256_slli_epi32(value, 8 * (2 - c)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
    }
    scalar_pixels(t, in, out, count - x);
}
#endif

void run_rows(struct _cmstransform_struct* transform, const void* input, void* output,
    cmsUInt32Number width, cmsUInt32Number rows, const cmsStride* stride)
{
    const auto* t = static_cast<const matrix_shaper_tables*>(_cmsGetTransformUserData(transform));
#if defined(__x86_64__)
    const bool avx2 = image_simd_path() == simd_path::avx2;
#else
    const bool avx2 = false;
#endif
    for (cmsUInt32Number y = 0; y < rows; ++y) {
        const auto* in
            = static_cast<const std::uint8_t*>(input) + std::size_t(y) * stride->BytesPerLineIn;
        auto* out = static_cast<std::uint8_t*>(output) + std::size_t(y) * stride->BytesPerLineOut;
#if defined(__x86_64__)
        if (avx2) {
            avx2_pixels(t, in, out, width);
            continue;
        }
#endif
        scalar_pixels(t, in, out, width);
    }
}

void free_tables(cmsContext, void* data)
{
    delete static_cast<matrix_shaper_tables*>(data);
}

cmsBool transform_factory(_cmsTransform2Fn* xform, void** user_data,
    _cmsFreeUserDataFn* free_user_data, cmsPipeline** lut, cmsUInt32Number* input_format,
    cmsUInt32Number* output_format, cmsUInt32Number* flags)
{
    // Flags that add work beside the pipeline, or ask for another evaluation, stay with Little
    // CMS.
    const cmsUInt32Number ours
        = cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOWHITEONWHITEFIXUP;
    if (*input_format != TYPE_BGRA_8 || *output_format != TYPE_BGRA_8 || (*flags & ~ours) != 0)
        return FALSE;
    // The tables mirror the optimiser of this version of Little CMS; another version may build
    // them differently, so its transforms stay its own until the mirror is checked against it.
    if (cmsGetEncodedCMMversion() != mirrored_version)
        return FALSE;
    // Little CMS's own pre-optimisation on a copy, then the tables its matrix-shaper
    // optimisation would build from what is left.
    cmsPipeline* copy = cmsPipelineDup(*lut);
    if (!copy)
        return FALSE;
    cmsUInt32Number in = *input_format, out = *output_format, copy_flags = *flags;
    probing = true;
    probed.reset();
    _cmsOptimizePipeline(
        cmsGetPipelineContextID(copy), &copy, INTENT_PERCEPTUAL, &in, &out, &copy_flags);
    probing = false;
    cmsPipelineFree(copy);
    if (!probed)
        return FALSE;
    *user_data = probed.release();
    *free_user_data = &free_tables;
    *xform = &run_rows;
    return TRUE;
}

} // namespace

cmsContext matrix_shaper_context()
{
    static cmsContext context = [] {
        static cmsPluginOptimization optimisation {};
        optimisation.base.Magic = cmsPluginMagicNumber;
        optimisation.base.ExpectedVersion = LCMS_VERSION;
        optimisation.base.Type = cmsPluginOptimizationSig;
        optimisation.OptimizePtr = &probe_optimisation;
        static cmsPluginTransform transform {};
        transform.base.Magic = cmsPluginMagicNumber;
        transform.base.ExpectedVersion = LCMS_VERSION;
        transform.base.Type = cmsPluginTransformSig;
        transform.base.Next = &optimisation.base;
        transform.factories.xform = &transform_factory;
        return cmsCreateContext(&transform, nullptr);
    }();
    return context;
}

} // namespace ov::detail
