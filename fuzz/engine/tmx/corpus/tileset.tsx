<tileset name="s" firstgid="1" tilewidth="8" tileheight="8"><tileset source="set.tsx"/><image source="s.png"/></tileset>
