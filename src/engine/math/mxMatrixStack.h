#pragma once
// Stacks of 4×4 matrices, and the three process-wide stacks (model-view, projection,
// texture) driven by GL-style calls. Main thread only.

#include "engine/math/mxMat4.h"

constexpr unsigned int MX_GL_MODELVIEW = 0x1700;
constexpr unsigned int MX_GL_PROJECTION = 0x1701;
constexpr unsigned int MX_GL_TEXTURE = 0x1702;

// Capacity of a new stack and the step by which a full one grows.
constexpr int MX_INITIAL_SIZE = 30;
constexpr int MX_INCREMENT = 50;

struct mx_mat4_stack {
    int capacity;
    int item_count;
    mxMat4* top;    // null while the stack is empty
    mxMat4* stack;  // storage for `capacity` matrices
};

void mx_mat4_stack_initialize(mx_mat4_stack* stack);
// The block grows as soon as the pushed matrix fills it, so a stack never holds a full one.
void mx_mat4_stack_push(mx_mat4_stack* stack, const mxMat4* m);
// Asserts "Cannot pop an empty stack".
void mx_mat4_stack_pop(mx_mat4_stack* stack);
void mx_mat4_stack_release(mx_mat4_stack* stack);

// The first call (any but mxGLPopMatrix and mxGLTranslatef) pushes one identity on each of
// the three stacks and selects model-view.
void mxGLMatrixMode(unsigned int mode);
void mxGLPushMatrix();
void mxGLPopMatrix();
void mxGLLoadIdentity();
void mxGLMultMatrix(const mxMat4* m);
void mxGLTranslatef(float x, float y, float z);
// The top of the stack of `mode`; any other mode leaves out untouched.
void mxGLGetMatrix(unsigned int mode, mxMat4* out);
// Releases the three stacks; the next call initialises them afresh.
void mxGLFreeAll();

// Process-wide stacks, readable for inspection.
mx_mat4_stack* mxGLStack(unsigned int mode);
