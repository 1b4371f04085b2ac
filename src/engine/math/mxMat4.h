#pragma once
// 4×4 float matrices (column-major: element (row r, column c) at index c·4 + r) and 3- and
// 4-component vectors. Routines write to `out` and return it (or null on failure); `out`
// may not be an input unless said.

struct mxVec3 {
    float x, y, z;
};

struct mxVec4 {
    float x, y, z, w;
};

struct mxMat4 {
    float mat[16];
};

mxMat4* mxMat4Identity(mxMat4* out);
// Asserts when out is in.
mxMat4* mxMat4Assign(mxMat4* out, const mxMat4* in);
// a × b; out may be a or b.
mxMat4* mxMat4Multiply(mxMat4* out, const mxMat4* a, const mxMat4* b);
mxMat4* mxMat4Translation(mxMat4* out, float x, float y, float z);
// Null (out untouched) for a singular matrix.
mxMat4* mxMat4Inverse(mxMat4* out, const mxMat4* in);
// Null (out untouched) when zFar = zNear, the angle's sine is 0 or aspect is 0.
mxMat4* mxMat4PerspectiveProjection(mxMat4* out, float fovY, float aspect, float zNear, float zFar);
mxMat4* mxMat4OrthographicProjection(mxMat4* out, float left, float right, float bottom, float top, float nearVal,
                                     float farVal);
mxMat4* mxMat4LookAt(mxMat4* out, const mxVec3* eye, const mxVec3* center, const mxVec3* up);

mxVec3* mxVec3Fill(mxVec3* out, float x, float y, float z);
mxVec3* mxVec3Assign(mxVec3* out, const mxVec3* in);
float mxVec3Length(const mxVec3* v);
mxVec3* mxVec3Normalize(mxVec3* out, const mxVec3* in);
mxVec3* mxVec3Cross(mxVec3* out, const mxVec3* a, const mxVec3* b);
mxVec3* mxVec3Subtract(mxVec3* out, const mxVec3* a, const mxVec3* b);
// (v, 1) through m, divided by w.
mxVec3* mxVec3TransformCoord(mxVec3* out, const mxVec3* v, const mxMat4* m);

mxVec4* mxVec4Fill(mxVec4* out, float x, float y, float z, float w);
mxVec4* mxVec4Transform(mxVec4* out, const mxVec4* v, const mxMat4* m);

float mxSQR(float x);
// deg × 0.017453 (that exact factor).
float mxDegreesToRadians(float degrees);
