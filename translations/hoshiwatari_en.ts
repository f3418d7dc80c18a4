<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ja_JP">
<context>
    <name>CommandLine</name>
    <message>
        <source>
MIT ライセンスのフリーソフトウェアです。Copyright (c) 2026 ホシワタリ開発チーム
</source>
        <translation>
Free software under the MIT licence. Copyright (c) 2026 the Hoshiwatari team
</translation>
    </message>
    <message>
        <source>hoshiwatari: 「%1」という指定は使えません（使い方は hoshiwatari --help）。
</source>
        <translation>hoshiwatari: “%1” is not an option the game knows (see hoshiwatari --help).
</translation>
    </message>
    <message>
        <source>hoshiwatari: ディスプレイを開くことができません（%1）。</source>
        <translation>hoshiwatari: cannot open the display (%1).</translation>
    </message>
    <message>
        <source>hoshiwatari: ディスプレイ「%1」を開くことができません（%2）。</source>
        <translation>hoshiwatari: cannot open the display “%1” (%2).</translation>
    </message>
    <message>
        <source>DISPLAY が設定されていません</source>
        <translation>DISPLAY is not set</translation>
    </message>
    <message>
        <source>名前の形が正しくありません</source>
        <translation>the name is not well formed</translation>
    </message>
    <message>
        <source>その画面がありません</source>
        <translation>there is no such screen</translation>
    </message>
    <message>
        <source>X サーバーとのやり取りに失敗しました</source>
        <translation>talking to the X server failed</translation>
    </message>
    <message>
        <source>（ホームフォルダーが分からないため、ありません）</source>
        <translation>(none, as the home folder is not known)</translation>
    </message>
    <message>
        <source>hoshiwatari: 標準出力に書き出すことができません（%1）。
</source>
        <translation>hoshiwatari: cannot write to the standard output (%1).
</translation>
    </message>
    <message>
        <source>X サーバーへの接続に失敗しました</source>
        <translation>connecting to the X server failed</translation>
    </message>
    <message>
        <source>hoshiwatari: アクセシビリティ バスが応答しないため、今回は画面読み上げなしで続けます。</source>
        <translation>hoshiwatari: the accessibility bus does not answer, so this game goes on without a screen reader.</translation>
    </message>
    <message>
        <source>Wayland の合成サーバーとのやり取りに失敗しました</source>
        <translation>talking to the Wayland compositor failed</translation>
    </message>
    <message>
        <source>Qt に「%1」という画面の種類がありません</source>
        <translation>Qt has no kind of screen called “%1”</translation>
    </message>
    <message>
        <source>X サーバーの接続数が上限に達しています</source>
        <translation>the X server has as many clients as it takes</translation>
    </message>
    <message>
        <source>X サーバーが接続を許可しませんでした</source>
        <translation>the X server did not allow the connection</translation>
    </message>
    <message>
        <source>Wayland の合成サーバーが応答しません</source>
        <translation>the Wayland compositor does not answer</translation>
    </message>
    <message>
        <source>Wayland の合成サーバーが接続を切りました</source>
        <translation>the Wayland compositor closed the connection</translation>
    </message>
    <message>
        <source>Wayland の合成サーバーへの接続に失敗しました</source>
        <translation>connecting to the Wayland compositor failed</translation>
    </message>
    <message>
        <source>Qt の Wayland 用プラグインがありません</source>
        <translation>Qt&apos;s Wayland plugin is missing</translation>
    </message>
    <message>
        <source>hoshiwatari: セッション バスが応答しないため、今回は画面読み上げなしで続けます。</source>
        <translation>hoshiwatari: the session bus does not answer, so this game goes on without a screen reader.</translation>
    </message>
    <message>
        <source>hoshiwatari: 設定のファイル %1 が読めないため、初めの設定で続けます。</source>
        <translation>hoshiwatari: the settings file %1 cannot be read; going on with the first settings.</translation>
    </message>
    <message>
        <source>hoshiwatari: 設定のファイル %1 に書けないため、選んだ設定は今回かぎりです。</source>
        <translation>hoshiwatari: the settings file %1 cannot be written; what you chose holds for this run only.</translation>
    </message>
    <message>
        <source>使い方: hoshiwatari [--sound-cues | --no-sound-cues] [--help | --version]
ホシワタリは、ろうの翼のミルテオをマウスのクリック（スペースキーや Enter キーでも）で羽ばたかせ、星まで飛ばすゲームです。
  --sound-cues     飛ぶ高さを音の高さで、翼が溶ける高さと落ちる高さの近くを警告音で知らせます
                   （今回だけ。ふだんはスクリーンリーダーが動いているあいだ鳴ります）
  --no-sound-cues  スクリーンリーダーが動いていても、今回はその音を鳴らしません
  --help           この説明を表示して終わります
  --version        バージョンを表示して終わります
その音はゲームのメニュー「オプション」の「音の手がかり」で入れたり切ったりでき、
「音の手がかりの大きさ」で大きさを選べます。そこで選んだことは次に遊ぶときも続きます。
Qt のオプション（-platform、-display など）も使えます。
ランキングのファイル: %1
くわしくはマニュアルの hoshiwatari(6) を見てください（man 6 hoshiwatari）。
</source>
        <translation>Usage: hoshiwatari [--sound-cues | --no-sound-cues] [--help | --version]
Hoshiwatari is a game: click the mouse (or press Space or Return) to make Miruteo beat his wings of wax, and fly him to the star.
  --sound-cues     tell the height of the flight by the pitch of a tone, and the heights
                   near melting and near falling by warning sounds, for this run
                   (without this option they play while a screen reader runs)
  --no-sound-cues  keep those sounds off for this run, even while a screen reader runs
  --help           show this help and end
  --version        show the version and end
In the game, the menu Options has Sound cues to turn those sounds on and off, and
Sound cue volume to choose how loud they are; what you choose there is kept for next time.
Qt&apos;s options (-platform, -display and others) work too.
Ranking file: %1
For more, read the manual page hoshiwatari(6) (man 6 hoshiwatari).
</translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>メモリが足りなくなりました。</source>
        <translation>The game ran out of memory.</translation>
    </message>
    <message>
        <source>思いがけないエラーが起きました。</source>
        <translation>An unexpected error happened.</translation>
    </message>
    <message>
        <source>

ゲームを終了します。</source>
        <translation>

The game will now end.</translation>
    </message>
    <message>
        <source>ファイルがありません</source>
        <translation>there is no such file</translation>
    </message>
    <message>
        <source>書き込みが許されていません</source>
        <translation>writing is not allowed</translation>
    </message>
    <message>
        <source>同じ名前のフォルダーがあります</source>
        <translation>a folder has the same name</translation>
    </message>
    <message>
        <source>ディスクがいっぱいです</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>使えるディスクの量を超えました</source>
        <translation>the disk quota is used up</translation>
    </message>
    <message>
        <source>読み取り専用の場所です</source>
        <translation>the place is read-only</translation>
    </message>
    <message>
        <source>リンクがたどれません</source>
        <translation>a link cannot be followed</translation>
    </message>
    <message>
        <source>名前が長すぎます</source>
        <translation>the name is too long</translation>
    </message>
    <message>
        <source>ディスクの読み書きに失敗しました</source>
        <translation>reading or writing the disk failed</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>途中から読み書きできないファイルです</source>
        <translation>the file cannot be read or written from the middle</translation>
    </message>
    <message>
        <source>その装置がありません</source>
        <translation>there is no such device</translation>
    </message>
    <message>
        <source>ほかのプログラムが使っています</source>
        <translation>another program is using it</translation>
    </message>
    <message>
        <source>開いているファイルが多すぎます</source>
        <translation>too many files are open</translation>
    </message>
    <message>
        <source>メモリが足りません</source>
        <translation>there is not enough memory</translation>
    </message>
    <message>
        <source>いまは使えません</source>
        <translation>it cannot be used right now</translation>
    </message>
    <message>
        <source>ネットワーク上のファイルが見えなくなりました</source>
        <translation>the file on the network can no longer be seen</translation>
    </message>
    <message>
        <source>この種類のファイルには使えません</source>
        <translation>this kind of file does not allow it</translation>
    </message>
    <message>
        <source>システムのエラー %1 です</source>
        <translation>system error %1</translation>
    </message>
    <message>
        <source>パイプです</source>
        <translation>it is a pipe</translation>
    </message>
    <message>
        <source>ソケットです</source>
        <translation>it is a socket</translation>
    </message>
    <message>
        <source>装置です</source>
        <translation>it is a device</translation>
    </message>
    <message>
        <source>数値が範囲を超えました（%1）。</source>
        <translation>A number went out of range (%1).</translation>
    </message>
    <message>
        <source>絵のファイル「%1」の大きさが異常です（%2 × %3）。</source>
        <translation>The picture file “%1” has a size that cannot be right (%2 × %3).</translation>
    </message>
    <message>
        <source>ファイルを読めません</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>知らない形式の絵です</source>
        <translation>the picture is in a format the game does not know</translation>
    </message>
    <message>
        <source>絵のデータが壊れています</source>
        <translation>the picture’s data is damaged</translation>
    </message>
    <message>
        <source>絵として読めません</source>
        <translation>it cannot be read as a picture</translation>
    </message>
    <message>
        <source>絵のファイル「%1」が見つかりません。</source>
        <translation>The picture file “%1” cannot be found.</translation>
    </message>
    <message>
        <source>絵のファイル「%1」はファイルではありません（フォルダーです）。</source>
        <translation>The picture file “%1” is not a file (it is a folder).</translation>
    </message>
    <message>
        <source>絵のファイル「%1」は普通のファイルではありません（%2）。</source>
        <translation>The picture file “%1” is not an ordinary file (%2).</translation>
    </message>
    <message>
        <source>読むことが許されていません</source>
        <translation>reading is not allowed</translation>
    </message>
    <message>
        <source>絵のファイル「%1」を開けません（%2）。</source>
        <translation>Cannot open the picture file “%1” (%2).</translation>
    </message>
    <message>
        <source>絵のファイル「%1」が途中で切れています（%2 バイトのうち %3 バイト）。</source>
        <translation>The picture file “%1” is cut short (%3 of %2 bytes).</translation>
    </message>
    <message>
        <source>絵のファイル「%1」を読み込めません（%2）。</source>
        <translation>Cannot load the picture file “%1” (%2).</translation>
    </message>
    <message>
        <source>スコアファイル「%1」を%2できません（%3）。%4</source>
        <translation>Cannot %2 the score file “%1” (%3).%4</translation>
    </message>
    <message>
        <source>スコアファイル「%1」は普通のファイルではありません（%2）。</source>
        <translation>The score file “%1” is not an ordinary file (%2).</translation>
    </message>
    <message>
        <source>開くことが</source>
        <translation>open</translation>
    </message>
    <message>
        <source>読むことが</source>
        <translation>read</translation>
    </message>
    <message>
        <source>ファイルの中身を確かめることもできません。</source>
        <translation> What the file holds now cannot be checked either.</translation>
    </message>
    <message>
        <source>ファイルの中身は書く前のままです。</source>
        <translation> The file still holds what it held before.</translation>
    </message>
    <message>
        <source>ファイルの中身は新しいランキングです。</source>
        <translation> The file holds the new ranking.</translation>
    </message>
    <message>
        <source>ファイルの中身は途中まで書き換わっています。</source>
        <translation> The file was only partly written.</translation>
    </message>
    <message>
        <source>書くことが</source>
        <translation>write</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>save</translation>
    </message>
    <message>
        <source>ファイルの中身は新しいランキングですが、ディスクに届いたかどうか分かりません。</source>
        <translation> The file holds the new ranking, but it is not known whether it reached the disk.</translation>
    </message>
    <message>
        <source>スコアファイル「%1」を開くことができません（%2）。</source>
        <translation>Cannot open the score file “%1” (%2).</translation>
    </message>
    <message>
        <source>途中にフォルダーではないものがあります</source>
        <translation>something on the way is not a folder</translation>
    </message>
    <message>
        <source>開かれていません</source>
        <translation>it is not open</translation>
    </message>
    <message>
        <source>フォルダー「%1」を作ることができません（%2）。</source>
        <translation>Cannot make the folder “%1” (%2).</translation>
    </message>
    <message>
        <source>同じ名前のファイルがあります</source>
        <translation>a file has the same name</translation>
    </message>
    <message>
        <source>ホームフォルダーが分かりません</source>
        <translation>the home folder is not known</translation>
    </message>
</context>
<context>
    <name>Flight</name>
    <message>
        <source>つ、翼が溶ける</source>
        <translation>M-my wings are melting</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>マウスクリックでミルテオが羽ばたきます。<byte value="xd"/>
飛びすぎると羽が溶けて<byte value="xd"/>
ミルテオノ飛行ダウン率が上がります。<byte value="xd"/>
下がりすぎると死にます。<byte value="xd"/>
オプションの無限メニュウで<byte value="xd"/>
何処までも飛んでいくことが出来ます。<byte value="xd"/>
（コンピューターの限界まで）</source>
        <translation>Click the mouse and Miruteo beats his wings.<byte value="xd"/>
If he flies too high, his wings melt<byte value="xd"/>
and Miruteo falls faster.<byte value="xd"/>
If he sinks too low, he dies.<byte value="xd"/>
With Endless Mode in the Options<byte value="xd"/>
he can fly on and on.<byte value="xd"/>
(As far as the computer can go)</translation>
    </message>
    <message>
        <source>ホシワタリver1.01<byte value="xd"/>
by ホシワタリ開発チーム</source>
        <translation>Hoshiwatari ver1.01<byte value="xd"/>
by the Hoshiwatari team</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>hoshiwatari: 翻訳ファイル %1 が壊れているため、日本語で続けます。
</source>
        <translation>hoshiwatari: the catalogue %1 is damaged; the game goes on in Japanese.
</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>メニュウ</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>遊び方</source>
        <translation>How to Play</translation>
    </message>
    <message>
        <source>バージョン</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>オプション</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>ＢＧＭ</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>無限モード</source>
        <translation>Endless Mode</translation>
    </message>
    <message>
        <source>背景効果</source>
        <translation>Background Effects</translation>
    </message>
    <message>
        <source>初期化スタート</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>ランキング</source>
        <translation>Ranking</translation>
    </message>
    <message>
        <source>音の練習</source>
        <translation>Learn the Sounds</translation>
    </message>
    <message>
        <source>音の手がかり</source>
        <translation>Sound cues</translation>
    </message>
    <message>
        <source>音の手がかりの大きさ</source>
        <translation>Sound cue volume</translation>
    </message>
    <message>
        <source>小</source>
        <translation>Soft</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>大</source>
        <translation>Loud</translation>
    </message>
</context>
<context>
    <name>Pictures</name>
    <message>
        <source>タイトル「ホシワタリ」。よるの&#x3000;ふるさとの&#x3000;おかから、つばさの&#x3000;せいねんが&#x3000;とおくの&#x3000;ほしへ&#x3000;とびたつ&#x3000;え</source>
        <translation>The title, “Hoshiwatari”. A young man with wings flies off from a hill of his home at night to a faraway star</translation>
    </message>
    <message>
        <source>よるの&#x3000;おかに&#x3000;たつ&#x3000;ちいさな&#x3000;せいねんが、そらに&#x3000;ひかる&#x3000;ほしへ&#x3000;てを&#x3000;のばしている&#x3000;え</source>
        <translation>A small young man stands on a hill at night and reaches out to a star shining in the sky</translation>
    </message>
    <message>
        <source>ろうの&#x3000;つばさの&#x3000;せいねんが、まちの&#x3000;あかりの&#x3000;ともる&#x3000;ふるさとを&#x3000;はなれ、ほしを&#x3000;めざして&#x3000;うちゅうへ&#x3000;のぼっていく&#x3000;え</source>
        <translation>The young man with wings of wax leaves his home town and its lights behind and climbs into space toward the star</translation>
    </message>
    <message>
        <source>あれはてた&#x3000;さばくの&#x3000;ほしに、つばさを&#x3000;おとした&#x3000;せいねんが&#x3000;うなだれて&#x3000;たつ&#x3000;え。とおくに&#x3000;あおい&#x3000;ふるさとの&#x3000;ほし</source>
        <translation>The young man, his wings lost, stands with his head down on a wild desert star. Far away is his blue home star</translation>
    </message>
    <message>
        <source>さばくの&#x3000;ほしの&#x3000;ふちに&#x3000;すわった&#x3000;せいねんが、とおくで&#x3000;きらきら&#x3000;ひかる&#x3000;あこがれの&#x3000;ほしを&#x3000;みつめる&#x3000;え</source>
        <translation>The young man sits at the edge of the desert star and gazes at the star of his dreams twinkling far away</translation>
    </message>
</context>
<context>
    <name>Ranking</name>
    <message>
        <source>%1位を取りました。<byte value="xd"/>
なんて長い距離でしょう、<byte value="xd"/>
名前を入れてね！（半角10文字）</source>
        <translation>You are number %1!<byte value="xd"/>
What a long way you flew.<byte value="xd"/>
Type your name! (10 letters at most)</translation>
    </message>
    <message>
        <source>%1位</source>
        <translation>Number %1</translation>
    </message>
    <message>
        <source>%1・・・%2(%3)</source>
        <translation>%1 ... %2 (%3)</translation>
    </message>
    <message>
        <source>（名前なし）</source>
        <translation>(no name)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>スコアファイル「%1」を保存できません（%2）。</source>
        <translation>Cannot save the score file “%1” (%2).</translation>
    </message>
    <message>
        <source>この回の記録: </source>
        <translation>This game’s entries: </translation>
    </message>
    <message>
        <source>「待つ」で、そのプログラムがファイルを使い終わるのをもう一度待ちます。</source>
        <translation>“Wait” waits once more for that program to finish with the file.</translation>
    </message>
    <message>
        <source>「保存せずに終了」で、この回の記録を残さずに終了します（ファイルにある記録は消えません）。</source>
        <translation> “Quit without saving” ends the game without this game’s entries (the entries in the file stay).</translation>
    </message>
    <message>
        <source>待つ</source>
        <translation>Wait</translation>
    </message>
    <message>
        <source>保存せずに終了</source>
        <translation>Quit without saving</translation>
    </message>
    <message>
        <source>この回の記録 </source>
        <translation> This game’s entries </translation>
    </message>
    <message>
        <source> は保存されていません。</source>
        <translation> are not saved.</translation>
    </message>
</context>
<context>
    <name>Screen</name>
    <message>
        <source>ミルテオ</source>
        <translation>Miruteo</translation>
    </message>
</context>
<context>
    <name>SoundCues</name>
    <message>
        <source>音の手がかり</source>
        <translation>Sound cues</translation>
    </message>
</context>
<context>
    <name>SoundLayer</name>
    <message>
        <source>hoshiwatari: 音のモジュール %1 を読み込めないため、音なしで続けます（%2）。
</source>
        <translation>hoshiwatari: the sound layer %1 cannot be loaded; the game goes on without sound (%2).
</translation>
    </message>
    <message>
        <source>入口 %1 がありません</source>
        <translation>it has no entry point %1</translation>
    </message>
    <message>
        <source>ファイルではありません</source>
        <translation>it is not a file</translation>
    </message>
    <message>
        <source>共有ライブラリではありません</source>
        <translation>it is not a shared library</translation>
    </message>
    <message>
        <source>この計算機の共有ライブラリではありません</source>
        <translation>it is a shared library of another kind of machine</translation>
    </message>
    <message>
        <source>ファイルが途中で切れています</source>
        <translation>the file is cut short</translation>
    </message>
    <message>
        <source>ファイルがないか、開けません</source>
        <translation>the file is missing or cannot be opened</translation>
    </message>
</context>
<context>
    <name>SoundsPage</name>
    <message>
        <source>たかさの おと、いちばん した</source>
        <translation>Height tone, at the bottom</translation>
    </message>
    <message>
        <source>たかさの おと、まんなか</source>
        <translation>Height tone, in the middle</translation>
    </message>
    <message>
        <source>たかさの おと、いちばん うえ</source>
        <translation>Height tone, at the top</translation>
    </message>
    <message>
        <source>たかさの おと、したから うえへ</source>
        <translation>Height tone, from the bottom to the top</translation>
    </message>
    <message>
        <source>したの けいこく、ゆっくり</source>
        <translation>Low warning, slow</translation>
    </message>
    <message>
        <source>したの けいこく、はやい</source>
        <translation>Low warning, fast</translation>
    </message>
    <message>
        <source>うえの けいこく、ゆっくり</source>
        <translation>High warning, slow</translation>
    </message>
    <message>
        <source>うえの けいこく、はやい</source>
        <translation>High warning, fast</translation>
    </message>
    <message>
        <source>はばたき</source>
        <translation>Wing beat</translation>
    </message>
    <message>
        <source>きょりが のびる はばたき</source>
        <translation>Wing beat that adds distance</translation>
    </message>
    <message>
        <source>きょり 10 ごとの チャイム</source>
        <translation>Chime every 10 units of distance</translation>
    </message>
    <message>
        <source>つばさが とける</source>
        <translation>The wings melt</translation>
    </message>
    <message>
        <source>したに おちた</source>
        <translation>Fallen to the bottom</translation>
    </message>
    <message>
        <source>つばさが なくなった</source>
        <translation>The wings are gone</translation>
    </message>
    <message>
        <source>ほしに とどいた</source>
        <translation>The star is reached</translation>
    </message>
    <message>
        <source>おとは これで ぜんぶ です。

つぎは れんしゅうの ひこう。おちることも、つばさが とけることも ありません。
スペースか リターンで とびたちます。ひこうは エスケープで おわります。</source>
        <translation>That was every sound.

Next is a practice flight: you cannot fall and the wings cannot melt.
Space or Return takes off; Escape ends the flight.</translation>
    </message>
    <message>
        <source>スペースか リターンで つぎへ、エスケープで おわり。</source>
        <translation>Space or Return: next. Escape: done.</translation>
    </message>
    <message>
        <source>おとの れんしゅう</source>
        <translation>Learn the Sounds</translation>
    </message>
    <message>
        <source>つぎへ</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>れんしゅうの ひこう</source>
        <translation>Practice Flight</translation>
    </message>
    <message>
        <source>おわり</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>Spoken</name>
    <message>
        <source>クリック、スペースキーかリターンキーではじまります。</source>
        <translation>Click, or press Space or Return, to begin.</translation>
    </message>
    <message>
        <source>とびたった。</source>
        <translation>He flies off. </translation>
    </message>
    <message>
        <source>きょり %1</source>
        <translation>Distance %1</translation>
    </message>
    <message>
        <source>つ、つばさがとける</source>
        <translation>M-my wings are melting</translation>
    </message>
    <message>
        <source>つばさがなくなった
「もう、とべない」</source>
        <translation>His wings are gone
“I... can’t fly any more”</translation>
    </message>
    <message>
        <source>のぞみも&#x3000;たっせられぬまま
しんでしまった&#x3000;せいねんの&#x3000;たましいは
とわに&#x3000;うちゅうを&#x3000;さまようのです。</source>
        <translation>His dream never came true.
The soul of the young man
will wander space forever.</translation>
    </message>
    <message>
        <source>いちい</source>
        <translation>1st place</translation>
    </message>
    <message>
        <source>にい</source>
        <translation>2nd place</translation>
    </message>
    <message>
        <source>さんい</source>
        <translation>3rd place</translation>
    </message>
    <message>
        <source>よんい</source>
        <translation>4th place</translation>
    </message>
    <message>
        <source>ごい</source>
        <translation>5th place</translation>
    </message>
    <message>
        <source>きょり %1、%2</source>
        <translation>Distance %1, %2</translation>
    </message>
    <message>
        <source>%1いを&#x3000;とりました。
なんて&#x3000;ながい&#x3000;きょりでしょう、
なまえを&#x3000;いれてね！（はんかく 10もじ）</source>
        <translation>You are number %1!
What a long way you flew.
Type your name! (10 letters at most)</translation>
    </message>
    <message>
        <source>マウスクリックで&#x3000;ミルテオが&#x3000;はばたきます。
とびすぎると&#x3000;はねが&#x3000;とけて
ミルテオの&#x3000;ひこう&#x3000;ダウンりつが&#x3000;あがります。
さがりすぎると&#x3000;しにます。
オプションの&#x3000;むげん&#x3000;メニュウで
どこまでも&#x3000;とんでいくことが&#x3000;できます。
（コンピューターの&#x3000;げんかいまで）</source>
        <translation>Click the mouse and Miruteo beats his wings.
If he flies too high, his wings melt
and Miruteo falls faster.
If he sinks too low, he dies.
With Endless Mode in the Options
he can fly on and on.
(As far as the computer can go)</translation>
    </message>
    <message>
        <source>ホシワタリ&#x3000;ばーじょん 1.01
ホシワタリ&#x3000;かいはつ&#x3000;チーム</source>
        <translation>Hoshiwatari ver1.01
by the Hoshiwatari team</translation>
    </message>
    <message>
        <source>%1い</source>
        <translation>Number %1</translation>
    </message>
    <message>
        <source>あそびかた</source>
        <translation>How to Play</translation>
    </message>
    <message>
        <source>おとの れんしゅう</source>
        <translation>Learn the Sounds</translation>
    </message>
    <message>
        <source>ビージーエム</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>むげん モード</source>
        <translation>Endless Mode</translation>
    </message>
    <message>
        <source>はいけい こうか</source>
        <translation>Background Effects</translation>
    </message>
    <message>
        <source>おとの てがかり</source>
        <translation>Sound cues</translation>
    </message>
    <message>
        <source>おとの てがかりの おおきさ</source>
        <translation>Sound cue volume</translation>
    </message>
    <message>
        <source>ちいさい</source>
        <translation>Soft</translation>
    </message>
    <message>
        <source>ふつう</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>おおきい</source>
        <translation>Loud</translation>
    </message>
    <message>
        <source>しょきか スタート</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>なまえなし</source>
        <translation>no name</translation>
    </message>
    <message>
        <source>%1、%2、%3</source>
        <translation>%1 ... %2 (%3)</translation>
    </message>
    <message>
        <source>オーケー</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Story</name>
    <message>
        <source><byte value="xd"/>
あるところに<byte value="xd"/>
とおいい&#x3000;よるのほしぞらに<byte value="xd"/>
あこがれをもった&#x3000;せいねんが&#x3000;いました。</source>
        <translation><byte value="xd"/>
Once upon a time<byte value="xd"/>
there was a young man<byte value="xd"/>
who dreamed of the far night sky.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
そこで<byte value="xd"/>
せいねんは&#x3000;ろうではねをつくり&#x3000;<byte value="xd"/>
うちゅうへと&#x3000;とびだったのです。</source>
        <translation><byte value="xd"/>
So<byte value="xd"/>
the young man made wings of wax<byte value="xd"/>
and flew away into space.</translation>
    </message>
    <message>
        <source><byte value="xd"/>
ほしにおりたつと<byte value="xd"/>
そこは<byte value="xd"/>
あれはてた&#x3000;さばくの&#x3000;ちでした</source>
        <translation><byte value="xd"/>
He landed on the star.<byte value="xd"/>
But all he found there<byte value="xd"/>
was a dry and empty desert</translation>
    </message>
    <message>
        <source><byte value="xd"/>
せいねんの&#x3000;あこがれた<byte value="xd"/>
きらきらひかる&#x3000;あのほしは<byte value="xd"/>
とおいいところでしか<byte value="xd"/>
みられないものだったのです</source>
        <translation><byte value="xd"/>
The bright, twinkling star<byte value="xd"/>
the young man dreamed of<byte value="xd"/>
could only be seen<byte value="xd"/>
from far, far away</translation>
    </message>
    <message>
        <source>翼がなくなった<byte value="xd"/>
「もう・・・飛べない」</source>
        <translation>His wings are gone<byte value="xd"/>
“I... can’t fly any more”</translation>
    </message>
    <message>
        <source>望みも達せられぬまま<byte value="xd"/>
死んでしまった青年の魂は<byte value="xd"/>
永久に宇宙を彷徨うのです。</source>
        <translation>His dream never came true.<byte value="xd"/>
The soul of the young man<byte value="xd"/>
will wander space forever.</translation>
    </message>
</context>
<context>
    <name>Tune</name>
    <message>
        <source>ＢＧＭ</source>
        <translation>Music</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>ホシワタリ</source>
        <translation>Hoshiwatari</translation>
    </message>
</context>
</TS>
