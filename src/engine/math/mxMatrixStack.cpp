/*
 * Keeps three matrix stacks and a pointer to the selected one, which the GL-style calls change
 * through its top entry. The stacks are created on first use with an identity at the bottom, so
 * there is a top to work on from the start. Pushes and pops have to balance: once the bottom entry
 * is popped, those calls assert on that stack until everything is freed and set up again.
 */
#include "engine/math/mxMatrixStack.h"

#include "engine/GXMacros.h"

#include <cstdlib>
#include <cstring>

namespace {

mx_mat4_stack s_modelview_matrix_stack{};
mx_mat4_stack s_projection_matrix_stack{};
mx_mat4_stack s_texture_matrix_stack{};
mx_mat4_stack* s_current_stack = nullptr;
bool s_initialized = false;

mxMat4* allocateMatrices(int count) {
    auto* block = static_cast<mxMat4*>(std::malloc(sizeof(mxMat4) * static_cast<size_t>(count)));
    GX_ASSERT(block != nullptr, "matrix stack: out of memory");
    return block;
}

// Runs again after mxGLFreeAll, which clears the flag, and then gives the stacks new storage.
void lazyInitialize() {
    if (s_initialized) return;
    mxMat4 identity;
    mx_mat4_stack_initialize(&s_modelview_matrix_stack);
    mx_mat4_stack_initialize(&s_projection_matrix_stack);
    mx_mat4_stack_initialize(&s_texture_matrix_stack);
    s_current_stack = &s_modelview_matrix_stack;
    s_initialized = true;
    mxMat4Identity(&identity);
    mx_mat4_stack_push(&s_modelview_matrix_stack, &identity);
    mx_mat4_stack_push(&s_projection_matrix_stack, &identity);
    mx_mat4_stack_push(&s_texture_matrix_stack, &identity);
}

mxMat4* currentTop() {
    GX_ASSERT(s_current_stack != nullptr && s_current_stack->top != nullptr, "Cannot use an empty matrix stack");
    return s_current_stack->top;
}

}  // namespace

void mx_mat4_stack_initialize(mx_mat4_stack* stack) {
    stack->stack = allocateMatrices(MX_INITIAL_SIZE);
    stack->capacity = MX_INITIAL_SIZE;
    stack->top = nullptr;
    stack->item_count = 0;
}

void mx_mat4_stack_push(mx_mat4_stack* stack, const mxMat4* m) {
    // The slot at item_count is free because each push enlarges a full block before it returns; a
    // released stack has capacity 0 and fails here.
    GX_ASSERT(stack->stack != nullptr && stack->item_count < stack->capacity, "Cannot push onto a released stack");
    // Copy before a possible regrowth: m may point into this stack.
    const mxMat4 copy = *m;
    stack->top = &stack->stack[stack->item_count];
    *stack->top = copy;
    ++stack->item_count;
    // Growing right after the last slot is taken keeps one free: the 30th push onto a new stack
    // moves it to a block of 80.
    if (stack->item_count >= stack->capacity) {
        GX_ASSERT(stack->capacity <= 0x7FFFFFFF - MX_INCREMENT, "matrix stack: capacity overflow");
        const int capacity = stack->capacity + MX_INCREMENT;
        mxMat4* grown = allocateMatrices(capacity);
        // Copying the whole old capacity is right because each of its slots is in use at this
        // point.
        std::memcpy(grown, stack->stack, sizeof(mxMat4) * static_cast<size_t>(stack->capacity));
        std::free(stack->stack);
        stack->stack = grown;
        stack->capacity = capacity;
        // The old top pointed into the block just freed.
        stack->top = &stack->stack[stack->item_count - 1];
    }
}

void mx_mat4_stack_pop(mx_mat4_stack* stack) {
    GX_ASSERT(stack->item_count > 0, "Cannot pop an empty stack");
    --stack->item_count;
    // The storage is kept at its size for later pushes; just the count and the top go back.
    stack->top = stack->item_count > 0 ? &stack->stack[stack->item_count - 1] : nullptr;
}

void mx_mat4_stack_release(mx_mat4_stack* stack) {
    std::free(stack->stack);
    stack->stack = nullptr;
    stack->top = nullptr;
    stack->capacity = 0;
    stack->item_count = 0;
}

void mxGLMatrixMode(unsigned int mode) {
    lazyInitialize();
    switch (mode) {
        case MX_GL_MODELVIEW: s_current_stack = &s_modelview_matrix_stack; break;
        case MX_GL_PROJECTION: s_current_stack = &s_projection_matrix_stack; break;
        case MX_GL_TEXTURE: s_current_stack = &s_texture_matrix_stack; break;
        default: GX_ASSERT(false, "Invalid matrix mode specified");
    }
}

void mxGLPushMatrix() {
    lazyInitialize();
    // Duplicates the current matrix, so later changes affect the copy and mxGLPopMatrix brings
    // back the saved one.
    const mxMat4 top = *currentTop();
    mx_mat4_stack_push(s_current_stack, &top);
}

void mxGLPopMatrix() {
    GX_ASSERT(s_initialized, "Cannot Pop empty matrix stack");
    mx_mat4_stack_pop(s_current_stack);
}

void mxGLLoadIdentity() {
    lazyInitialize();
    mxMat4Identity(currentTop());
}

void mxGLMultMatrix(const mxMat4* m) {
    lazyInitialize();
    mxMat4* top = currentTop();
    // The new matrix goes on the right, so it acts on points before the transforms already on the
    // stack. mxMat4Multiply allows top as both input and output.
    mxMat4Multiply(top, top, m);
}

void mxGLTranslatef(float x, float y, float z) {
    mxMat4 translation;
    mxMat4Translation(&translation, x, y, z);
    // This path does not create the stacks, so an earlier call must have done so or currentTop
    // asserts.
    mxMat4* top = currentTop();
    mxMat4Multiply(top, top, &translation);
}

void mxGLGetMatrix(unsigned int mode, mxMat4* out) {
    lazyInitialize();
    // Reads by mode, leaving the stack selected for the other calls unchanged.
    mx_mat4_stack* stack = mxGLStack(mode);
    if (stack == nullptr) return;
    GX_ASSERT(stack->top != nullptr, "Cannot use an empty matrix stack");
    *out = *stack->top;
}

void mxGLFreeAll() {
    mx_mat4_stack_release(&s_modelview_matrix_stack);
    mx_mat4_stack_release(&s_projection_matrix_stack);
    mx_mat4_stack_release(&s_texture_matrix_stack);
    // Clearing the flag and the selection makes the next initialising call start over instead of
    // using freed blocks. Matrix pointers taken from the stacks earlier are no longer valid.
    s_initialized = false;
    s_current_stack = nullptr;
}

// Does not initialise: before the first use, or after a release, the stack it returns has a null
// top and no entries.
mx_mat4_stack* mxGLStack(unsigned int mode) {
    switch (mode) {
        case MX_GL_MODELVIEW: return &s_modelview_matrix_stack;
        case MX_GL_PROJECTION: return &s_projection_matrix_stack;
        case MX_GL_TEXTURE: return &s_texture_matrix_stack;
        default: return nullptr;
    }
}
