# Files of the modules (src/) and of the test programs compiled alone in unity builds
# (cmake/BuildSpeed.cmake), relative to the source root: each defines a name at file scope
# (anonymous namespace, `static`, an alias) that another file of its target defines too, or uses
# a name another file makes ambiguous.
set(CORVINA_UNITY_SKIP
  src/account/payment/RechargeView.cpp
  src/account/register/RegisterService.cpp
  src/app/demo/DemoHall.cpp
  src/core/config/XmlEventParser.cpp
  src/core/login/OffChatSocketManager.cpp
  src/core/models/PushMessage.cpp
  src/core/session/FileHelperAPI.cpp
  src/core/web/InterWebView.cpp
  src/debate/chats/BriskoChatsLists.cpp
  src/debate/chats/BriskoChatsVoiceRoad.cpp
  src/debate/hall/BriskoViewControllerGuide.cpp
  src/debate/history/BriskoHisCommentInput.cpp
  src/debate/history/BriskoHisCommentViewController.cpp
  src/debate/history/BriskoHistoryController.cpp
  src/debate/views/BriskoChatsCell.cpp
  src/debate/views/BriskoVoiceButton.cpp
  src/engine/math/mxMatrixStack.cpp
  src/engine/particles/GXParticleSystemQuad.cpp
  src/engine/sprites/GXSpriteFrameCache.cpp
  src/engine/tilemap/GXTMXXMLParser.cpp
  src/hall/banners/HallBanners.cpp
  src/hall/directory/HallDirectory.cpp
  src/hall/login/HallSignIn.cpp
  src/hall/HallViewControl.cpp
  src/media/CAVModuleIOS.cpp
  src/media/socket/CUDPUser.cpp
  src/media/video/CVideoDecoder.cpp
  src/media/video/CX264Decode.cpp
  src/offmsg/list/OffMsgViewController.cpp
  src/personal/settings/SetView.cpp
  src/personal/tab/MyAccountView.cpp
  src/platform/foundation/Plist.cpp
  src/platform/media/AudioSink.cpp
  src/platform/media/AudioStreamer.cpp
  src/platform/services/PaymentQueue.cpp
  src/platform/ui/controls/ScrollView.cpp
  src/protocol/offline/COffChatSocket.cpp
  src/protocol/offline/COffChatSocketRequests.cpp
  src/protocol/room/CRoomSocket_Users.cpp
  src/protocol/room/RoomSocket.cpp
  src/room/life/AnchorEntry.cpp
  src/room/input/AnchorInput.cpp
  src/room/stage/AnchorStage.cpp
  src/room/stage/AnchorVideoArea.cpp
  src/room/bars/LoudSpeaker.cpp
  src/room/bars/NoticeView.cpp
  src/room/gifts/PMarquee.cpp
  src/room/users/RoomUserLists.cpp
  src/room/gifts/AnchorGifts.cpp
  src/room/send/AnchorSendRoad.cpp
  src/shell/guide/WZGuideViewController.cpp
  src/shell/views/BriskoSwitchView.cpp
  src/shell/views/MyPageControl.cpp
  src/shell/views/PopupViewController.cpp
  src/studio/armature/animation/GXTween.cpp
  src/studio/armature/utils/GXDataReaderHelperGxb.cpp
  src/studio/armature/utils/GXDataReaderHelperXml.cpp
  src/studio/gui/CheckBox.cpp
  src/studio/gui/ImageView.cpp
  src/studio/gui/Label.cpp
  src/studio/gui/LabelAtlas.cpp
  src/studio/gui/LabelBMFont.cpp
  src/studio/gui/LoadingBar.cpp
  src/studio/gui/Slider.cpp
  src/studio/gui/TextField.cpp
  src/studio/gui/Widget.cpp
  src/studio/reader/ContainerReaders.cpp
  src/studio/reader/LeafReaders.cpp
  src/studio/reader/WidgetPropertiesReader0250.cpp
  src/studio/reader/WidgetPropertiesReader0300Props.cpp
  src/studio/reader/WidgetReader.cpp
  # GCC 12 sees a false out-of-bounds copy (-Warray-bounds) in a string concatenation once
  # other files share its translation unit.
  src/protocol/room/CRoomSocket_Requests.cpp
  # Test files whose file-scope helpers share a name with another file's of their program.
  tests/app/ApplicationTest.cpp
  tests/debate/chats/ChatsListsTest.cpp
  tests/debate/chats/ChatsStatesTest.cpp
  tests/game/GameSocketTest.cpp
  tests/media/module/StreamFaultsTest.cpp
  tests/media/socket/CMultiCommonUDPTest.cpp
  tests/media/util/CMyPtrListTest.cpp
  tests/media/video/AudioRecoveryTests.cpp
  tests/personal/profile/AvatarTest.cpp
  # Xlib's Window, Font and Screen clash with the platform's own names other files bring in.
  tests/platform/desktop/BoundCharacters.cpp
  tests/platform/desktop/XRequests.cpp
  tests/room/users/UserListsTest.cpp
  tests/studio/armature/ArmatureGxbTest.cpp
  tests/studio/armature/ArmatureXmlTest.cpp
  tests/studio/armature/runtime/DisplayTest.cpp
  tests/studio/reader/LeafReaderTest.cpp
)

# Files compiled without the precompiled header: with it GCC 12 sees a false out-of-bounds copy
# (-Warray-bounds) in a string concatenation.
set(CORVINA_PCH_SKIP
  src/account/payment/RechargeView.cpp
)
