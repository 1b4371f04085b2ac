/*
 * Does the matrix and vector arithmetic for projection, camera and point transforms. Points are
 * treated as column vectors, so in a product a × b the matrix b acts on the point first. The view
 * matrix comes from the vector helpers plus one multiplication, and mxVec3TransformCoord runs a
 * point through mxMat4Transform's vector counterpart with w = 1. No state is kept between calls.
 */
#include "engine/math/mxMat4.h"

#include "engine/GXMacros.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// With this rounded factor 180 degrees becomes 3.14154, slightly below pi.
constexpr float kPiOver180 = 0.017453f;

// Four floats handled as one vector register.
typedef float v4f __attribute__((vector_size(16)));

// The copy accepts a float address of any alignment; dereferencing p as a v4f would require
// 16-byte alignment, which mxMat4 does not promise.
v4f loadColumn(const float* p) {
    v4f v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

mxMat4* mxMat4Identity(mxMat4* out) {
    std::memset(out->mat, 0, sizeof out->mat);
    out->mat[0] = out->mat[5] = out->mat[10] = out->mat[15] = 1.0f;
    return out;
}

mxMat4* mxMat4Assign(mxMat4* out, const mxMat4* in) {
    GX_ASSERT(out != in, "You have tried to self-assign!!");
    std::memcpy(out->mat, in->mat, sizeof out->mat);
    return out;
}

mxMat4* mxMat4Multiply(mxMat4* out, const mxMat4* a, const mxMat4* b) {
    const v4f c0 = loadColumn(&a->mat[0]);
    const v4f c1 = loadColumn(&a->mat[4]);
    const v4f c2 = loadColumn(&a->mat[8]);
    const v4f c3 = loadColumn(&a->mat[12]);
    // Results wait here because out may be b, whose later columns are still being read; the
    // columns of a are already in c0 to c3.
    float product[16];
    for (int j = 0; j < 4; ++j) {
        const float* col = &b->mat[j * 4];
        // Column j of the product is the columns of a weighted by the four entries of b's column
        // j.
        const v4f r = c0 * col[0] + c1 * col[1] + c2 * col[2] + c3 * col[3];
        std::memcpy(&product[j * 4], &r, sizeof r);
    }
    std::memcpy(out->mat, product, sizeof product);
    return out;
}

mxMat4* mxMat4Translation(mxMat4* out, float x, float y, float z) {
    mxMat4Identity(out);
    out->mat[12] = x;
    out->mat[13] = y;
    out->mat[14] = z;
    return out;
}

mxMat4* mxMat4Inverse(mxMat4* out, const mxMat4* in) {
    // Gauss–Jordan elimination with full pivoting on a row-major copy.
    float a[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a[r][c] = in->mat[c * 4 + r];
    // ipiv marks the columns already used as pivot; indxr and indxc record each row exchange so
    // that it can be undone at the end.
    int indxc[4], indxr[4], ipiv[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        float big = -1.0f;
        int irow = -1, icol = -1;
        for (int j = 0; j < 4; ++j) {
            // One mark serves for rows and columns, since a chosen pivot row is moved to the index
            // of its column.
            if (ipiv[j] == 1) continue;
            for (int k = 0; k < 4; ++k) {
                if (ipiv[k] == 0 && std::fabs(a[j][k]) > big) {
                    big = std::fabs(a[j][k]);
                    irow = j;
                    icol = k;
                }
            }
        }
        // If the remaining candidates are all NaN, no comparison succeeds and irow stays −1; if
        // they are all 0, the largest is 0. Neither leaves a pivot to divide by, and out has not
        // been written yet.
        if (irow < 0 || a[irow][icol] == 0.0f || std::isnan(a[irow][icol])) return nullptr;
        ++ipiv[icol];
        if (irow != icol)
            for (int l = 0; l < 4; ++l) std::swap(a[irow][l], a[icol][l]);
        indxr[i] = irow;
        indxc[i] = icol;
        const float pivinv = 1.0f / a[icol][icol];
        // The inverse grows in the place of the eliminated column: a pivot of 4 is set to 1 and
        // then scaled to 0.25.
        a[icol][icol] = 1.0f;
        for (int l = 0; l < 4; ++l) a[icol][l] *= pivinv;
        for (int ll = 0; ll < 4; ++ll) {
            if (ll == icol) continue;
            const float dum = a[ll][icol];
            // Clearing the entry first makes the subtraction leave −dum × pivinv here, which is
            // the inverse's share of this column.
            a[ll][icol] = 0.0f;
            for (int l = 0; l < 4; ++l) a[ll][l] -= a[icol][l] * dum;
        }
    }
    // Rows exchanged in the input correspond to columns exchanged in the inverse, so they are
    // swapped back, last exchange first.
    for (int l = 3; l >= 0; --l)
        if (indxr[l] != indxc[l])
            for (int k = 0; k < 4; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->mat[c * 4 + r] = a[r][c];
    return out;
}

mxMat4* mxMat4PerspectiveProjection(mxMat4* out, float fovY, float aspect, float zNear, float zFar) {
    const float r = mxDegreesToRadians(fovY / 2);
    const float deltaZ = zFar - zNear;
    const float s = std::sin(r);
    if (deltaZ == 0 || s == 0 || aspect == 0) return nullptr;
    const float cotangent = std::cos(r) / s;
    std::memset(out->mat, 0, sizeof out->mat);
    out->mat[0] = cotangent / aspect;
    out->mat[5] = cotangent;
    out->mat[10] = -(zFar + zNear) / deltaZ;
    // This entry puts −z into w for the later division. With zNear 1 and zFar 3, mat[10] is −2 and
    // mat[14] is −3, so z = −1 maps to −1/1 = −1 and z = −3 maps to 3/3 = 1.
    out->mat[11] = -1;
    out->mat[14] = -2 * zNear * zFar / deltaZ;
    return out;
}

// Maps each range onto −1 to 1: with left 0 and right 480, x = 480 gives 2 − 1 = 1. The two bounds
// of a pair must differ, as their difference is a divisor.
mxMat4* mxMat4OrthographicProjection(mxMat4* out, float left, float right, float bottom, float top, float nearVal,
                                     float farVal) {
    mxMat4Identity(out);
    out->mat[0] = 2 / (right - left);
    out->mat[5] = 2 / (top - bottom);
    out->mat[10] = -2 / (farVal - nearVal);
    out->mat[12] = -((right + left) / (right - left));
    out->mat[13] = -((top + bottom) / (top - bottom));
    out->mat[14] = -((farVal + nearVal) / (farVal - nearVal));
    return out;
}

// up need not be perpendicular to the view direction, because u is rebuilt from s and f, but it
// must not be parallel to it: s would then have no length to normalise.
mxMat4* mxMat4LookAt(mxMat4* out, const mxVec3* eye, const mxVec3* center, const mxVec3* up) {
    mxVec3 f, u, s;
    mxVec3Subtract(&f, center, eye);
    mxVec3Normalize(&f, &f);
    mxVec3Assign(&u, up);
    mxVec3Normalize(&u, &u);
    mxVec3Cross(&s, &f, &u);
    mxVec3Normalize(&s, &s);
    mxVec3Cross(&u, &s, &f);
    mxVec3Normalize(&s, &s);

    mxMat4 rotation;
    mxMat4Identity(&rotation);
    rotation.mat[0] = s.x;
    rotation.mat[4] = s.y;
    rotation.mat[8] = s.z;
    rotation.mat[1] = u.x;
    rotation.mat[5] = u.y;
    rotation.mat[9] = u.z;
    // The view direction is negated so that what lies in front of the eye gets a negative z, as
    // the perspective matrix expects.
    rotation.mat[2] = -f.x;
    rotation.mat[6] = -f.y;
    rotation.mat[10] = -f.z;

    mxMat4 translation;
    mxMat4Translation(&translation, -eye->x, -eye->y, -eye->z);
    // The translation acts first, moving the eye to the origin before the axes are turned.
    return mxMat4Multiply(out, &rotation, &translation);
}

mxVec3* mxVec3Fill(mxVec3* out, float x, float y, float z) {
    *out = {x, y, z};
    return out;
}

mxVec3* mxVec3Assign(mxVec3* out, const mxVec3* in) {
    if (out != in) *out = *in;
    return out;
}

float mxVec3Length(const mxVec3* v) { return std::sqrt(mxSQR(v->x) + mxSQR(v->y) + mxSQR(v->z)); }

mxVec3* mxVec3Normalize(mxVec3* out, const mxVec3* in) {
    // The input must have a non-zero length, since its reciprocal scales the components.
    const float l = 1.0f / mxVec3Length(in);
    *out = {in->x * l, in->y * l, in->z * l};
    return out;
}

mxVec3* mxVec3Cross(mxVec3* out, const mxVec3* a, const mxVec3* b) {
    // All three components are computed before the store, so out may be a or b.
    const mxVec3 v{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    *out = v;
    return out;
}

mxVec3* mxVec3Subtract(mxVec3* out, const mxVec3* a, const mxVec3* b) {
    *out = {a->x - b->x, a->y - b->y, a->z - b->z};
    return out;
}

mxVec3* mxVec3TransformCoord(mxVec3* out, const mxVec3* v, const mxMat4* m) {
    mxVec4 in, w;
    // A w of 1 makes the matrix's translation apply to the point.
    mxVec4Fill(&in, v->x, v->y, v->z, 1.0f);
    mxVec4Transform(&w, &in, m);
    *out = {w.x / w.w, w.y / w.w, w.z / w.w};
    return out;
}

mxVec4* mxVec4Fill(mxVec4* out, float x, float y, float z, float w) {
    *out = {x, y, z, w};
    return out;
}

mxVec4* mxVec4Transform(mxVec4* out, const mxVec4* v, const mxMat4* m) {
    const float* a = m->mat;
    const mxVec4 r{v->x * a[0] + v->y * a[4] + v->z * a[8] + v->w * a[12],
                   v->x * a[1] + v->y * a[5] + v->z * a[9] + v->w * a[13],
                   v->x * a[2] + v->y * a[6] + v->z * a[10] + v->w * a[14],
                   v->x * a[3] + v->y * a[7] + v->z * a[11] + v->w * a[15]};
    *out = r;
    return out;
}

float mxSQR(float x) { return x * x; }

float mxDegreesToRadians(float degrees) { return degrees * kPiOver180; }
